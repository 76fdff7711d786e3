// sorrelwright-cli fix, run as the real program on a small collection of mixed sources.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <map>

#include "fixtures.h"
#include "library/track.h"
#include "platform/files.h"

namespace sorrelwright {
namespace {

using test::Audio;
using test::Frame23;
using test::Frame24;
using test::Latin1Text;
using test::RunCli;
using test::Tag;
using test::TTempFolder;
using test::WriteFileBytes;

// An ID3v1 title has room for 30 bytes, so "Seaside" loses its last three letters.
const std::string kCut = "The Long Way Round To The Seas";  // the first 30 characters

// The collection: each file stands for a kind of damage the rules mend.
std::map<std::string, std::string> Collection() {
  // The map is built anew on each call, so the bytes written and the bytes compared later come
  // from one place and cannot drift apart. The number after the track in a trailer is the genre;
  // 17 is Rock.
  return {
      // No ID3v2 tag: everything from the trailer.
      {"a.mp3",
       Audio(3000, 'a') + test::Trailer({"Low Tide", "Kestrel", "Shoreline", "2001", "", 1, 17})},
      // The same values again: its name would be taken, so it gets " (1)".
      {"b.mp3",
       Audio(3000, 'b') + test::Trailer({"Low Tide", "Kestrel", "Shoreline", "2001", "", 1, 17})},
      // A number where the title belongs; the name knows the title.
      {"Kestrel - 02 - High Water.mp3",
       Tag(3, Frame23("TIT2", Latin1Text("02")) + Frame23("TPE1", Latin1Text("Kestrel")) +
                  Frame23("TRCK", Latin1Text("2/9"))) +
           Audio(3000, 'c')},
      // A version 2.4 date, and a trailer title cut at 30 characters that the name completes.
      {"Kestrel - 03 - The Long Way Round To The Seaside.mp3",
       Tag(4, Frame24("TPE1", Latin1Text("Kestrel")) + Frame24("TDRC", Latin1Text("1999-05-03"))) +
           Audio(3000, 'd') + test::Trailer({kCut, "Kestrel", "", "", "", -1, 255})},
      // No title anywhere (the name gives an artist only): skipped.
      {"x.mp3", Audio(3000, 'e')},
  };
}

std::vector<std::string> Operands(const TTempFolder& folder) {
  // The order is spelled out because the tests pick output lines by index. The map would not do:
  // it sorts by bytes, which puts the names beginning with K before a.mp3.
  return {folder / "a.mp3", folder / "b.mp3", folder / "Kestrel - 02 - High Water.mp3",
          folder / "Kestrel - 03 - The Long Way Round To The Seaside.mp3", folder / "x.mp3"};
}

void WriteCollection(const TTempFolder& folder) {
  for (const auto& [name, bytes] : Collection()) WriteFileBytes(folder / name, bytes);
}

void ExpectCollectionAsWritten(const TTempFolder& folder) {
  for (const auto& [name, bytes] : Collection()) {
    // Only the five original names are looked at. A file that should not be there goes unnoticed,
    // so tests that rename have to check for that themselves.
    EXPECT_EQ(test::ReadFileBytes(folder / name), bytes) << name;
  }
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    // On a last line without a newline end is npos, and the huge count simply takes the rest.
    // "a\nb" and "a\nb\n" both give a and b: a newline at the end adds no empty line.
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

TEST(CliFix, DryRunPrintsThePlanAndTouchesNothing) {
  TTempFolder folder;
  WriteCollection(folder);
  std::vector<std::string> arguments = {"fix", "--dry-run", "--format", "json"};
  for (const std::string& operand : Operands(folder)) arguments.push_back(operand);
  const test::TRunResult run = RunCli(arguments, folder);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  const std::vector<std::string> lines = Lines(run.Out);
  // The checks below index into lines, so a wrong count has to stop the test here.
  ASSERT_EQ(lines.size(), 5u) << run.Out;
  const auto has = [&](std::size_t line, const std::string& part) {
    EXPECT_NE(lines[line].find(part), std::string::npos) << part << " in " << lines[line];
  };
  has(0, "\"target\":\"" + (folder / "Kestrel - 01 - Low Tide.mp3") + "\"");
  has(0, "\"status\":\"planned\"");
  // The old value is empty although the trailer names the artist: old is what the ID3v2 tag holds,
  // and source tells where the new value was found.
  has(0, "\"artist\":{\"old\":\"\",\"new\":\"Kestrel\",\"source\":\"v1\",\"changed\":true");
  has(0, "\"genre\":{\"old\":\"\",\"new\":\"Rock\",\"source\":\"v1\"");
  // Nothing has been renamed in a dry run, so the " (1)" shows that the plan counts the names its
  // earlier files are going to take.
  has(1, "\"target\":\"" + (folder / "Kestrel - 01 - Low Tide (1).mp3") + "\"");
  has(2, "\"title\":{\"old\":\"02\",\"new\":\"High Water\",\"source\":\"name\"");
  has(2, "ID3v2 '02' is a number");
  // "2/9" is read as track 2 and the total is left aside, so old and new agree and nothing counts
  // as changed.
  has(2, "\"track\":{\"old\":\"2\",\"new\":\"2\",\"source\":\"v2\",\"changed\":false");
  // The trailer has only the first 30 characters. The file name begins with the same words and
  // goes on, so its longer title is taken.
  has(3, "\"title\":{\"old\":\"\",\"new\":\"The Long Way Round To The Seaside\"");
  has(3, "cut at 30 characters");
  // Only the year of the date 1999-05-03 is kept.
  has(3, "\"year\":{\"old\":\"1999\",\"new\":\"1999\"");
  // A skipped file keeps its own path as target, and the reason says why it was left alone.
  has(4, "\"target\":\"" + (folder / "x.mp3") +
             "\",\"status\":\"skipped\",\"reason\":\"no title in any source\"");
  EXPECT_EQ(run.Err, "sorrelwright-cli fix: 4 to save, 1 skipped, 0 failed\n");
  ExpectCollectionAsWritten(folder);
}

TEST(CliFix, SavesEveryFileAsSaveDoes) {
  TTempFolder folder, outside;
  WriteCollection(folder);
  // A link in the folder is passed over: the file it leads to is someone else's.
  const std::string linked = Collection().at("a.mp3");
  WriteFileBytes(outside / "elsewhere.mp3", linked);
  ASSERT_EQ(::symlink((outside / "elsewhere.mp3").c_str(), (folder / "link.mp3").c_str()), 0);
  // The folder itself is the operand here, so the run has to find the files, and it meets the link
  // among them.
  test::TRunResult run = RunCli({"fix", "--format", "text", folder.Path()}, folder);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(run.Out.find("  title   \"02\" -> \"High Water\"  [file name]"), std::string::npos)
      << run.Out;
  // Four and one make the five files of the collection; the link is not counted even as skipped.
  EXPECT_NE(run.Err.find("fix: 4 saved, 1 skipped, 0 failed\n"), std::string::npos) << run.Err;
  const std::pair<const char*, const char*> saved[] = {
      {"Kestrel - 01 - Low Tide.mp3", "Low Tide"},
      {"Kestrel - 01 - Low Tide (1).mp3", "Low Tide"},
      {"Kestrel - 02 - High Water.mp3", "High Water"},
      {"Kestrel - 03 - The Long Way Round To The Seaside.mp3",
       "The Long Way Round To The Seaside"}};
  for (const auto& [name, title] : saved) {
    TMP3File track;
    track.Load(folder / name);
    EXPECT_EQ(track.V2Tag.Title, title) << name;
    EXPECT_EQ(track.V2Tag.Artist, "Kestrel") << name;
    EXPECT_EQ(track.V2Tag.Comment, "Sorrelwright") << name;
    // The file that came with a version 2.4 tag is written as 2.3 like the rest, and the ID3v1
    // trailers are gone.
    EXPECT_EQ(track.V2Tag.Version, 3) << name;
    EXPECT_FALSE(track.V1Tag.HasTag) << name;
  }
  EXPECT_EQ(test::ReadFileBytes(folder / "x.mp3"), Audio(3000, 'e'));
  // The linked file has the same damage as a.mp3, so following the link would have changed these
  // bytes.
  EXPECT_EQ(test::ReadFileBytes(outside / "elsewhere.mp3"), linked);
  // A second run finds every file fixed already.
  run = RunCli({"fix", "--format", "json", folder.Path()}, folder);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(run.Err.find("fix: 0 saved, 5 skipped, 0 failed\n"), std::string::npos) << run.Err;
}

TEST(CliFix, ChosenFieldsSourcesAndNames) {
  TTempFolder folder;
  WriteCollection(folder);
  const std::string file = folder / "Kestrel - 02 - High Water.mp3";
  const test::TRunResult run = RunCli(
      {"fix", "--fields", "title", "--from", "name,v2", "--no-rename", "--format", "json", file},
      folder);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  // A field that was not chosen is left out of the report altogether.
  EXPECT_EQ(run.Out.find("\"artist\""), std::string::npos) << run.Out;
  TMP3File track;
  track.Load(file);
  EXPECT_EQ(track.V2Tag.Title, "High Water");
  // The track was not among the chosen fields and still keeps the 2 it had in the tag.
  EXPECT_EQ(track.V2Tag.Track, 2);
}

TEST(CliFix, UsageErrorsMissingFilesAndCtrlC) {
  TTempFolder folder;
  WriteCollection(folder);
  // The rows are: no file at all, an unknown source, a source named twice, a field that cannot be
  // chosen and an unknown format. The first is written out as a vector so that the type of the
  // list is known.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"fix"},
                                                    {"fix", "--from", "v2,v3", "a.mp3"},
                                                    {"fix", "--from", "v2,v2", "a.mp3"},
                                                    {"fix", "--fields", "comment", "a.mp3"},
                                                    {"fix", "--format", "xml", "a.mp3"}}) {
    EXPECT_EQ(RunCli(arguments, folder).ExitCode, 2) << arguments.back();
  }
  test::TRunResult run = RunCli({"fix", "--format", "json", "gone.mp3"}, folder);
  // A missing file is a failure, exit status 1, unlike the usage errors above.
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Out.find("\"status\":\"failed\",\"reason\":\"no such file\""), std::string::npos);
  // A Ctrl-C before the first file: nothing is touched.
  std::vector<std::string> arguments = {"fix"};
  for (const std::string& operand : Operands(folder)) arguments.push_back(operand);
  run = RunCli(arguments, {.WorkingFolder = folder.Path(), .InterruptFirst = true});
  // 130 is the shell's usual status for a program ended by Ctrl-C: 128 plus 2, the number of
  // SIGINT.
  EXPECT_EQ(run.ExitCode, 130) << run.Err;
  ExpectCollectionAsWritten(folder);
}

// The saves of one fix are one step of the undo history, and so is their undo.
TEST(CliFix, OneUndoTakesTheWholeFixBack) {
  TTempFolder folder, state;
  // Copied into a string because setenv may invalidate the pointer getenv gave. The variable has
  // to be set before this test runs, as no string can be made from a null pointer.
  const std::string savedState = std::getenv("XDG_STATE_HOME");
  ::setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
  WriteCollection(folder);
  // The folder named as "." from within: the journal still records plain paths.
  test::TRunResult run = RunCli({"fix", "--format", "json", "."}, folder);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  run = RunCli({"undo", "--list"}, folder);
  std::vector<std::string> lines = Lines(run.Out);
  ASSERT_EQ(lines.size(), 1u) << run.Out;
  // The folder was given as ".", yet the entry holds the full path, so an undo does not depend on
  // where it is started.
  EXPECT_NE(lines[0].find("fix of 4 files: " + (folder / "a.mp3")), std::string::npos) << lines[0];
  run = RunCli({"undo"}, folder);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  ExpectCollectionAsWritten(folder);
  // The check above looks at the old names only, so the new name is checked on its own: the undo
  // has to take it away.
  EXPECT_FALSE(platform::FileExists(folder / "Kestrel - 01 - Low Tide.mp3"));
  lines = Lines(RunCli({"undo", "--list"}, folder).Out);
  // The undo adds a step of its own and the fix stays listed, so there are two now, the undo first
  // because it is the newest.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("undo of 4 files"), std::string::npos) << lines[0];
  // Undoing the undo saves the four files again, in one step.
  run = RunCli({"undo"}, folder);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  TMP3File track;
  track.Load(folder / "Kestrel - 02 - High Water.mp3");
  EXPECT_EQ(track.V2Tag.Title, "High Water");
  // The " (1)" name shows that the redo puts back the names the fix had given, not only the tags.
  EXPECT_TRUE(platform::FileExists(folder / "Kestrel - 01 - Low Tide (1).mp3"));
  ::setenv("XDG_STATE_HOME", savedState.c_str(), 1);
}

}  // namespace
}  // namespace sorrelwright
