/*
 * Runs the scan subcommand as a separate process on a small tree of tagged files and compares its
 * output with what TFileFinder returns for the same tree inside the test. The finder is thus the
 * reference for content and order, while the JSON form, the messages and the exit codes are
 * spelled out by hand. One folder is searched and a second serves as working folder, so a saved
 * list never lands in the tree being scanned. A test that adds files must do so before it asks the
 * finder for the expected lines.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "library/file_finder.h"
#include "library/list_line.h"
#include "platform/files.h"

namespace sorrelwright {
namespace {

using test::ReadFileBytes;
using test::TTempFolder;
using test::WriteFileBytes;

using test::RunCli;
using test::TRunOptions;
using TRun = test::TRunResult;

// Writes an ID3v2.3 tag with artist, title and track, followed by audio bytes. There is no album
// or genre frame, which is why those fields are empty in the expected output. The track is passed
// as text and stored exactly as given, without a leading zero.
void WriteTagged(const std::string& path, const std::string& artist, const std::string& title,
                 const std::string& track) {
  const std::string frames = test::Frame23("TPE1", test::Latin1Text(artist)) +
                             test::Frame23("TIT2", test::Latin1Text(title)) +
                             test::Frame23("TRCK", test::Latin1Text(track));
  WriteFileBytes(path, test::Tag(3, frames) + test::Audio(300));
}

// A small tree: two tagged files at the top, one below, one in upper case, one that does not match.
class CliScan : public testing::Test {
 protected:
  // The subfolder must exist before files are written into it. b.mp3 is written before a.mp3, yet
  // the JSON test expects a.mp3 first, so the order of creation must not show in the output. One
  // title holds a quote and a backslash to exercise the JSON escapes.
  void SetUp() override {
    ASSERT_EQ(mkdir((FTree / "sub").c_str(), 0755), 0);
    WriteTagged(FTree / "b.mp3", "Kestrel", "Low Tide", "7");
    WriteTagged(FTree / "a.mp3", "Ash", "Quote \" and \\", "12");
    WriteTagged(FTree / "sub/C.MP3", "Cedar", "Deep", "1");
    WriteFileBytes(FTree / "sub/cover.jpg", "jpeg");
  }

  // Gives the reference result, read afresh from disk at each call. Wait must come between Start
  // and Results, so that the list is complete when it is read.
  std::vector<std::string> FinderLines() const {
    TFileFinder finder(true, "*.mp3", FTree.Path());
    finder.Start();
    finder.Wait();
    return finder.Results();
  }

  TTempFolder FTree;
  // Used as working folder by the tests with --save, because the list is written to wherever the
  // program runs.
  TTempFolder FScratch;
};

TEST_F(CliScan, PrintsTheFindersLinesOneAPerLine) {
  const TRun run = RunCli({"scan", FTree.Path()});
  EXPECT_EQ(run.ExitCode, 0);
  std::string expected;
  for (const auto& line : FinderLines()) expected += line + "\n";
  EXPECT_EQ(run.Out, expected);
  EXPECT_EQ(run.Err, "");  // no progress when stderr is no terminal
  // Pins one line byte by byte, so that an error shared by the finder and the program would still
  // show. The raw line has track 7 as stored in the tag. The 7 stands in its own literal because
  // "\x057" would be one escape.
  EXPECT_NE(run.Out.find(FTree / "b.mp3\x01Kestrel\x02Low Tide\x03\x04\x05"
                                 "7\n"),
            std::string::npos);
}

// The temporary folder's path ends in a slash, which is removed here. Without it the paths in the
// lines would differ from those of the second run. Naming the format also shows that lines is the
// default.
TEST_F(CliScan, AddsTheFinalSlashToTheFolder) {
  std::string folder = FTree.Path();
  folder.pop_back();
  const TRun run = RunCli({"scan", "--format", "lines", folder});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Out, RunCli({"scan", FTree.Path()}).Out);
}

// Each object stands on its own line. Unlike the raw line, the decoded track has at least two
// digits: 7 becomes "07" and 1 becomes "01", while 12 stays. Empty fields are written as empty
// strings, not left out.
TEST_F(CliScan, JsonGivesTheDecodedFieldsOfEachLine) {
  const TRun run = RunCli({"scan", "--format=json", FTree.Path()});
  EXPECT_EQ(run.ExitCode, 0);
  const std::string expected =
      "{\"FileName\":\"" + FTree / "a.mp3" +
      "\",\"Artist\":\"Ash\",\"Title\":\"Quote \\\" and \\\\\",\"Album\":\"\",\"Genre\":\"\","
      "\"Track\":\"12\"}\n"
      "{\"FileName\":\"" +
      FTree / "b.mp3" +
      "\",\"Artist\":\"Kestrel\",\"Title\":\"Low Tide\",\"Album\":\"\",\"Genre\":\"\","
      "\"Track\":\"07\"}\n"
      "{\"FileName\":\"" +
      FTree / "sub/C.MP3" +
      "\",\"Artist\":\"Cedar\",\"Title\":\"Deep\",\"Album\":\"\",\"Genre\":\"\",\"Track\":\"01\"}"
      "\n";
  EXPECT_EQ(run.Out, expected);
}

TEST_F(CliScan, SaveWritesTheListInTheWorkingFolder) {
  const TRun run = RunCli({"scan", "--save", FTree.Path()}, {.WorkingFolder = FScratch.Path()});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(ReadFileBytes(FScratch / kListFileName), JoinListLines(FinderLines()));
}

// Finding nothing is a success, not an error, but it creates no list file.
TEST_F(CliScan, SaveWritesNothingForAnEmptyResult) {
  TTempFolder empty;
  const TRun run = RunCli({"scan", "--save", empty.Path()}, {.WorkingFolder = FScratch.Path()});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Out, "");
  EXPECT_FALSE(platform::FileExists(FScratch / kListFileName));
}

// A folder that does not exist is a failure of the run, status 1, and not a usage error. A path to
// a plain file is treated the same way.
TEST_F(CliScan, AMissingFolderIsAClearFailure) {
  const TRun run = RunCli({"scan", FTree / "missing"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(run.Err, "sorrelwright-cli scan: no such folder: " + FTree / "missing" + "\n");
  EXPECT_EQ(RunCli({"scan", FTree / "b.mp3"}).ExitCode, 1);  // a file is no folder
}

TEST_F(CliScan, UsageErrorsExitWithTwo) {
  // The first entry spells out its type so that the compiler can deduce the element type of the
  // outer list; the plain braces after it are then converted to it. For --jobs the rows cover
  // zero, a negative number, text, a number above the limit and no value at all.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"scan", "--bogus"},
                                                    {"scan", "a", "b"},
                                                    {"scan", "--format", "xml"},
                                                    {"scan", "--format"},
                                                    {"scan", "--jobs", "0"},
                                                    {"scan", "--jobs", "x"},
                                                    {"scan", "--jobs=-2"},
                                                    {"scan", "--jobs", "9999"},
                                                    {"scan", "--jobs"}}) {
    const TRun run = RunCli(arguments);
    EXPECT_EQ(run.ExitCode, 2) << arguments.back();
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find("sorrelwright-cli scan: "), std::string::npos) << run.Err;
  }
}

TEST_F(CliScan, HelpDescribesTheCommand) {
  const TRun run = RunCli({"scan", "--help"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(
      run.Out.rfind("usage: sorrelwright-cli scan [FOLDER] [--save] [--format lines|json]", 0), 0u);
  EXPECT_NE(RunCli({"--help"}).Out.find("scan"), std::string::npos);
}

// 130 is 128 plus 2, the number of SIGINT, which is what shells report for a program stopped by
// Ctrl-C.
TEST_F(CliScan, CtrlCStopsCleanlyWithWhatWasFound) {
  const TRun run = RunCli({"scan", "--save", FTree.Path()},
                          {.WorkingFolder = FScratch.Path(), .InterruptFirst = true});
  EXPECT_EQ(run.ExitCode, 130);  // ended by its own hand, not killed by the signal
  EXPECT_EQ(run.Out, "");        // the stop came before the first folder
  EXPECT_FALSE(platform::FileExists(FScratch / kListFileName));  // an unfinished list is not saved
}

// The lines come out as the search puts them in order, however many files it reads at a time,
// on a tree with more files than one batch of output.
TEST_F(CliScan, StreamsTheLinesInTheOrderOfTheWalkForEveryNumberOfJobs) {
  for (int folder = 0; folder < 12; ++folder) {
    const std::string path = FTree / ("many" + std::to_string(folder));
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    for (int i = 0; i < 60; ++i) {
      WriteTagged(path + "/" + std::to_string(i) + " - Song.mp3", "Artist " + std::to_string(i),
                  "Title", std::to_string(i % 12));
    }
  }
  std::string expected;
  for (const auto& line : FinderLines()) expected += line + "\n";
  for (const std::vector<std::string>& jobs :
       {std::vector<std::string>{}, {"--jobs", "1"}, {"--jobs=2"}, {"--jobs", "7"}}) {
    std::vector<std::string> arguments = {"scan", FTree.Path()};
    arguments.insert(arguments.end(), jobs.begin(), jobs.end());
    const TRun run = RunCli(arguments);
    EXPECT_EQ(run.ExitCode, 0);
    // back() must not be called on the empty vector that stands for the default, hence the check.
    EXPECT_EQ(run.Out, expected) << (jobs.empty() ? "" : jobs.back());
    EXPECT_EQ(run.Err, "");
  }
}

// A path with the byte 0x01 would be cut there when the line is split: "notes\x01live.mp3" would
// read as the file "notes" with an artist starting "live.mp3". The text file "notes" makes that a
// name that really exists. A line break would split one entry into two lines.
TEST_F(CliScan, PathsHoldingASeparatorOrABreakAreLeftOutAndCounted) {
  WriteTagged(FTree / "notes\x01live.mp3", "N", "n", "1");
  WriteTagged(FTree / "c\x05.mp3", "C", "c", "1");
  WriteTagged(FTree / "d\ne.mp3", "D", "d", "1");
  WriteFileBytes(FTree / "notes", "text");
  const TRun lines = RunCli({"scan", "--save", FTree.Path()}, {.WorkingFolder = FScratch.Path()});
  EXPECT_EQ(lines.ExitCode, 0);
  // A second run, without --save and with one job, must leave out the same files.
  const std::string kept = RunCli({"scan", FTree.Path(), "--jobs", "1"}).Out;
  EXPECT_EQ(lines.Out, kept);
  EXPECT_EQ(lines.Out.find("notes"), std::string::npos);
  EXPECT_EQ(lines.Out.find("d\ne"), std::string::npos);
  EXPECT_NE(lines.Out.find(FTree / "b.mp3"), std::string::npos);
  EXPECT_EQ(lines.Err,
            "sorrelwright-cli scan: 1 file(s) with a line break in the path left out; --format "
            "json lists them\n"
            "sorrelwright-cli scan: 2 file(s) with a byte 0x01 to 0x05 in the path left out\n");
  // The saved list holds what was printed, with CR LF.
  std::string saved;
  // Turns each line end of the printed text into CR LF. The loop stops when no further line feed
  // is found, so the last line counts only because the output ends with one.
  for (std::size_t at = 0, end; (end = lines.Out.find('\n', at)) != std::string::npos; at = end + 1)
    saved += lines.Out.substr(at, end - at) + "\r\n";
  EXPECT_EQ(ReadFileBytes(FScratch / kListFileName), saved);

  // JSON can hold a line break, but not a path whose fields would be cut at its separator.
  const TRun json = RunCli({"scan", "--format", "json", FTree.Path()});
  // The break appears as a backslash and an n, so the object still takes up one line. The file is
  // therefore listed, and the note about line breaks is gone from stderr.
  EXPECT_NE(json.Out.find("d\\ne.mp3"), std::string::npos) << json.Out;
  EXPECT_EQ(json.Out.find("notes"), std::string::npos);
  EXPECT_EQ(json.Err,
            "sorrelwright-cli scan: 2 file(s) with a byte 0x01 to 0x05 in the path left out\n");
}

}  // namespace
}  // namespace sorrelwright
