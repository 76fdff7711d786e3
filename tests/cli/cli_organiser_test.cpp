// The save and move subcommands, run as the real program.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures.h"
#include "library/list_line.h"
#include "library/track.h"
#include "platform/files.h"

namespace sorrelwright {
namespace {

using test::ReadFileBytes;
using test::TTempFolder;
using test::WriteFileBytes;

using TRun = test::TRunResult;

using test::RunCli;
using test::TaggedFile;

// Options come in both spellings here, '--artist Kestrel' and '--album=Shoreline'. A value goes
// two ways, into the new file name and into the rewritten ID3v2 tag, and the two treat it
// differently, so the printed path and the reloaded file are both checked.
TEST(CliSave, RenamesRewritesAndPrintsThePath) {
  TTempFolder folder;
  WriteFileBytes(folder / "track07.mp3", TaggedFile());
  const TRun run =
      RunCli({"save", folder / "track07.mp3", "--artist", "Kestrel", "--title", " Low Tide ",
              "--track", "300", "--album=Shoreline", "--genre", "Ambient", "--year", "1999"},
             folder);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  // The name takes the values as given (inner blanks stay), the tag the trimmed ones.
  const std::string target = folder / "Kestrel - 300 -  Low Tide.mp3";
  // Stdout holds nothing but the resulting path, so a caller can read it as it is. The note on the
  // dropped tag goes to stderr, although the run succeeds.
  EXPECT_EQ(run.Out, target + "\n");
  EXPECT_EQ(run.Err,
            "sorrelwright-cli save: dropped ID3v1 tag at the end of the audio: 128 bytes\n");
  TMP3File saved;
  saved.Load(target);
  EXPECT_EQ(saved.V2Tag.Title, "Low Tide");
  EXPECT_EQ(saved.V2Tag.Album, "Shoreline");
  // The name keeps the full 300, but the reloaded tag gives what is left in one byte: 300 - 256 =
  // 44.
  EXPECT_EQ(saved.V2Tag.Track, 44);
  EXPECT_EQ(saved.V2Tag.Comment, "Sorrelwright");
  EXPECT_FALSE(saved.V1Tag.HasTag);
}

// The printed path has the form of the argument: a relative name in gives a relative name out.
// Each run gets its own copy, so the second does not start from a file the first has already
// rewritten.
TEST(CliSave, PatternAndNoRename) {
  TTempFolder folder;
  WriteFileBytes(folder / "a.mp3", TaggedFile());
  WriteFileBytes(folder / "b.mp3", TaggedFile());
  TRun run = RunCli({"save", "a.mp3", "--artist", "K", "--title", "T", "--no-rename"}, folder);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, "a.mp3\n");
  // In the pattern %3 stands for the track, filled up to two digits, and %0 for the title, so
  // track 4 and title T give "04. T.mp3". The extension is added without being part of the
  // pattern.
  run = RunCli(
      {"save", "b.mp3", "--artist", "K", "--title", "T", "--track", "4", "--pattern", "%3. %0"},
      folder);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, "04. T.mp3\n");
  EXPECT_TRUE(platform::FileExists(folder / "04. T.mp3"));
}

// Status 1 means the work could not be done, status 2 that the command line is wrong. No a.mp3 is
// ever created here, so the rows that name it and expect 2 also show that the arguments are
// checked before the file is looked for. An artist of one blank counts as no artist.
TEST(CliSave, FailuresAndUsage) {
  TTempFolder folder;
  const struct {
    std::vector<std::string> Arguments;
    int Status;
    std::string ErrPart;
  } cases[] = {
      {{"save", "gone.mp3", "--artist", "K", "--title", "T"}, 1, "no file at 'gone.mp3'"},
      {{"save", "a.mp3", "--artist", "K"}, 2, "--artist and --title"},
      {{"save", "a.mp3", "--artist", " ", "--title", "T"}, 2, "--artist and --title"},
      {{"save", "--artist", "K", "--title", "T"}, 2, "exactly one FILE"},
      {{"save", "a.mp3", "--artist", "K", "--title", "T", "--colour", "red"},
       2,
       "unknown option '--colour'"},
      {{"save", "a.mp3", "--artist"}, 2, "needs a value"},
  };
  for (const auto& row : cases) {
    const TRun run = RunCli(row.Arguments, folder);
    EXPECT_EQ(run.ExitCode, row.Status) << row.Arguments[1];
    EXPECT_NE(run.Err.find(row.ErrPart), std::string::npos) << run.Err;
    // Stdout must stay empty on failure, or a caller reading the path from it would take a file
    // that was never saved.
    EXPECT_EQ(run.Out, "");
  }
}

// The lock is taken by the test process and the save runs in another one, so the two really
// compete for the file. The handle must stay in scope until the run is over.
TEST(CliSave, RewriteFailureExitsWithOneAndNamesTheFile) {
  TTempFolder folder;
  WriteFileBytes(folder / "a.mp3", TaggedFile());
  // Another program holds the file locked.
  platform::TFile other;
  // The platform calls return an error that tests false on success, hence ASSERT_FALSE for steps
  // that must work.
  ASSERT_FALSE(platform::OpenForReading(folder / "a.mp3", other));
  ASSERT_FALSE(platform::LockExclusive(other));
  const TRun run = RunCli({"save", "a.mp3", "--artist", "K", "--title", "T"}, folder);
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err,
            "sorrelwright-cli save: Could not save IDv2 stuff to file: 'a.mp3': another program "
            "holds the file (it keeps it locked); the file was left as it was\n");
  // The path is printed even though the save failed, and it is the old name. Without --no-rename a
  // save that works would have renamed the file, so a failed rewrite must also stop the rename.
  EXPECT_EQ(run.Out, "a.mp3\n");
  EXPECT_EQ(ReadFileBytes(folder / "a.mp3"), TaggedFile());
}

// The byte 0xF6 is an o with two dots in Latin-1 but can never occur in UTF-8. The value is
// refused as a usage error, status 2, and not converted by a guess at its encoding.
TEST(CliSave, ValueThatIsNotUtf8IsRefusedBeforeTheFileIsTouched) {
  TTempFolder folder;
  WriteFileBytes(folder / "a.mp3", TaggedFile());
  const TRun run = RunCli({"save", "a.mp3", "--artist", "Bj\xF6rk", "--title", "T"}, folder);
  EXPECT_EQ(run.ExitCode, 2);
  // With start position 0, rfind can match only at the very beginning, which makes it a prefix
  // test: more text may follow the message.
  EXPECT_EQ(run.Err.rfind("sorrelwright-cli save: the value of --artist is not valid UTF-8\n", 0),
            0u)
      << run.Err;
  EXPECT_EQ(ReadFileBytes(folder / "a.mp3"), TaggedFile());
  // The default constructed iterator marks the end, so the distance is the number of entries. One
  // entry means that neither a renamed copy nor a temporary file stays behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

// The opposite rule to the one for tag values: root and list are named with bytes that are not
// UTF-8, and both must still be found on disk. The dry run needs only the plan, so the bytes in
// a.mp3 need not be real audio.
TEST(CliMoveOptions, PathValuesMayHoldAnyBytes) {
  // A path is given to the system as it is: a name in another encoding is no usage error.
  TTempFolder folder;
  const std::string root = "r\xF6ot";
  std::filesystem::create_directory(folder / root);
  WriteFileBytes(folder / "a.mp3", "audio");
  // A list line is the path, then artist, title, album, genre and track, introduced by the bytes
  // 0x01 to 0x05. All five separators are present even where the field behind them is empty.
  ASSERT_FALSE(SaveListFile(folder / "l\xE4st", {"a.mp3\x01K\x02T\x03\x04\x05"}));
  const TRun run = RunCli({"move", "--root", root, "--list", "l\xE4st", "--dry-run"}, folder);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
}

// Help is a success and goes to stdout. Only the first words are compared, so the rest of the text
// may change freely.
TEST(CliHelp, SaveAndMoveDescribeThemselves) {
  TTempFolder folder;
  for (const char* command : {"save", "move"}) {
    const TRun run = RunCli({command, "--help"}, folder);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out.rfind(std::string("usage: sorrelwright-cli ") + command, 0), 0u) << run.Out;
  }
}

// Gives each test an empty root and a list of three files under the default list name. Two entries
// belong to Ash, one of them with a blank after the name and no album, and one to Birch. That is
// enough to see the effect of --min, which sets how many files an artist needs for a folder of its
// own.
class CliMove : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(FFolder / "root");
    std::vector<std::string> lines;
    for (const auto& [name, artist, album] : std::vector<std::array<std::string, 3>>{
             {"a1.mp3", "Ash", "Cinders"}, {"a2.mp3", "Ash ", ""}, {"b1.mp3", "Birch", ""}}) {
      // Each file holds its own name as content, so reading a target shows which source ended up
      // there.
      WriteFileBytes(FFolder / name, name);
      // The track is added as a separate string because "\x0501" in one literal would be read as a
      // single hex escape.
      lines.push_back(FFolder / name + "\x01" + artist + "\x02title\x03" + album + "\x04genre\x05" +
                      "01");
    }
    ASSERT_FALSE(SaveListFile(FFolder / kListFileName, lines));
  }
  TTempFolder FFolder;
};

// With --min 2, "Ash" and "Ash " count as one artist with two files and get a folder, while Birch
// has one file and goes to Other. A file with an album goes one level deeper. The plan names a
// folder before the move that needs it, and the root must still be empty afterwards.
TEST_F(CliMove, DryRunPrintsThePlanAndTouchesNothing) {
  const TRun run = RunCli({"move", "--root", FFolder / "root", "--min", "2", "--dry-run"}, FFolder);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  const std::string root = FFolder / "root/";
  EXPECT_EQ(run.Out, "mkdir\t" + root + "Ash/Cinders/\n" + "move\t" + (FFolder / "a1.mp3") + "\t" +
                         root + "Ash/Cinders/a1.mp3\n" + "mkdir\t" + root + "Ash/\n" + "move\t" +
                         (FFolder / "a2.mp3") + "\t" + root + "Ash/a2.mp3\n" + "mkdir\t" + root +
                         "Other/\n" + "move\t" + (FFolder / "b1.mp3") + "\t" + root +
                         "Other/b1.mp3\n");
  EXPECT_TRUE(std::filesystem::is_empty(FFolder / "root"));
  EXPECT_TRUE(platform::FileExists(FFolder / "a1.mp3"));
}

TEST_F(CliMove, MovesWithTheGenreLayoutFromAGivenList) {
  // With the default list name gone, the run can succeed only by reading the file given with
  // --list.
  std::filesystem::rename(FFolder / kListFileName, FFolder / "my.list");
  // The genre becomes the first level below the root. With --min 1 a single file is enough, so
  // Birch gets a folder here instead of going to Other.
  const TRun run = RunCli(
      {"move", "--root", FFolder / "root", "--layout", "genre", "--min", "1", "--list", "my.list"},
      FFolder);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(ReadFileBytes(FFolder / "root/genre/Ash/Cinders/a1.mp3"), "a1.mp3");
  EXPECT_EQ(ReadFileBytes(FFolder / "root/genre/Ash/a2.mp3"), "a2.mp3");
  EXPECT_EQ(ReadFileBytes(FFolder / "root/genre/Birch/b1.mp3"), "b1.mp3");
  EXPECT_NE(run.Out.find("move\t" + (FFolder / "b1.mp3") + "\t"), std::string::npos) << run.Out;
}

// Grouping works on neighbouring entries, so the order of the list matters. This list replaces the
// one from SetUp and puts Ash between the two Birch files. With --min 2 Birch must reach its
// folder, and Ash, now with one file, must go to Other.
TEST_F(CliMove, SortsTheListBeforeGroupingArtists) {
  std::vector<std::string> lines;
  for (const auto& [name, artist] : std::vector<std::array<std::string, 2>>{
           {"b1.mp3", "Birch"}, {"a1.mp3", "Ash"}, {"b2.mp3", "Birch"}}) {
    WriteFileBytes(FFolder / name, name);
    lines.push_back(FFolder / name + "\x01" + artist + "\x02" + name + "\x03\x04\x05");
  }
  ASSERT_FALSE(SaveListFile(FFolder / kListFileName, lines));
  const TRun run = RunCli({"move", "--root", FFolder / "root", "--min", "2"}, FFolder);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  // Unsorted, each Birch entry would form a group of one and land in "Other".
  EXPECT_TRUE(platform::FileExists(FFolder / "root/Birch/b1.mp3"));
  EXPECT_TRUE(platform::FileExists(FFolder / "root/Birch/b2.mp3"));
  EXPECT_TRUE(platform::FileExists(FFolder / "root/Other/a1.mp3"));
}

// No --min is given, and the two Ash files still land in Other, so the default needs more than two
// files. The album folder is kept below Other. One failed move sets status 1 for the run but does
// not undo the moves that worked.
TEST_F(CliMove, FailedMoveIsReportedAndTheRunGoesOn) {
  std::filesystem::create_directories(FFolder /
                                      "root/Other/b1.mp3");  // a folder where the file goes
  const TRun run = RunCli({"move", "--root", FFolder / "root"}, FFolder);
  EXPECT_EQ(run.ExitCode, 1);
  // The reason is built from the standard error code, so the comparison holds whatever wording the
  // platform uses.
  EXPECT_EQ(run.Err, "error\t" + (FFolder / "b1.mp3") + "\t" + (FFolder / "root/Other/b1.mp3") +
                         "\t" + std::make_error_code(std::errc::file_exists).message() + "\n");
  EXPECT_TRUE(platform::FileExists(FFolder / "b1.mp3"));
  EXPECT_TRUE(platform::FileExists(FFolder / "root/Other/Cinders/a1.mp3"));
  EXPECT_TRUE(platform::FileExists(FFolder / "root/Other/a2.mp3"));
}

// A list that came with a downloaded folder may name any file; only MP3 files move.
TEST_F(CliMove, ListLinesNamingOtherFilesAreReportedAndLeft) {
  std::filesystem::create_directories(FFolder / "home/.ssh");
  WriteFileBytes(FFolder / "home/.ssh/id_ed25519", "private key");
  std::filesystem::create_symlink(FFolder / "home/.ssh/id_ed25519", FFolder / "key.mp3");
  // "\x01" and "Ash" are separate literals because A is a hex digit and would otherwise become
  // part of the escape.
  const std::vector<std::string> lines = {FFolder / "home/.ssh/id_ed25519" +
                                              "\x01"
                                              "Ash\x02t\x03\x04\x05",
                                          FFolder / "key.mp3" +
                                              "\x01"
                                              "Ash\x02t\x03\x04\x05",
                                          FFolder / "a1.mp3" +
                                              "\x01"
                                              "Ash\x02t\x03\x04\x05"};
  ASSERT_FALSE(SaveListFile(FFolder / kListFileName, lines));
  // The first entry has no MP3 name; the second has one but is a symbolic link to the first. Both
  // are reported with the target they would have had and stay in place. The third holds only the
  // text "a1.mp3" and still moves, so real audio is not asked for.
  const TRun run = RunCli({"move", "--root", FFolder / "root", "--min", "1"}, FFolder);
  EXPECT_EQ(run.ExitCode, 1);
  const std::string root = FFolder / "root/Ash/";
  EXPECT_EQ(run.Err, "error\t" + (FFolder / "home/.ssh/id_ed25519") + "\t" + root +
                         "id_ed25519\tnot an MP3 file\n" + "error\t" + (FFolder / "key.mp3") +
                         "\t" + root + "key.mp3\ta link\n");
  EXPECT_EQ(ReadFileBytes(FFolder / "home/.ssh/id_ed25519"), "private key");
  EXPECT_TRUE(std::filesystem::is_symlink(FFolder / "key.mp3"));
  EXPECT_EQ(ReadFileBytes(root + "a1.mp3"), "a1.mp3");
}

// A missing or malformed option gives 2, while a well-formed option naming a folder or list that
// cannot be used gives 1. Relative names are looked up in the fixture's folder, where "root"
// exists, so the last row gets past the root and fails at the list.
TEST_F(CliMove, UsageErrors) {
  const struct {
    std::vector<std::string> Arguments;
    int Status;
    std::string ErrPart;
  } cases[] = {
      {{"move"}, 2, "needs --root"},
      {{"move", "--root", "root", "--layout", "album"}, 2, "--layout"},
      {{"move", "--root", "root", "--min", "many"}, 2, "--min"},
      {{"move", "--root", "nowhere"}, 1, "'nowhere' is no folder"},
      {{"move", "--root", "root", "--list", "none.list"}, 1, "cannot read 'none.list'"},
  };
  for (const auto& row : cases) {
    const TRun run = RunCli(row.Arguments, FFolder);
    EXPECT_EQ(run.ExitCode, row.Status) << run.Err;
    EXPECT_NE(run.Err.find(row.ErrPart), std::string::npos) << run.Err;
  }
}

}  // namespace
}  // namespace sorrelwright
