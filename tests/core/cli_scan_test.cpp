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
  void SetUp() override {
    ASSERT_EQ(mkdir((FTree / "sub").c_str(), 0755), 0);
    WriteTagged(FTree / "b.mp3", "Kestrel", "Low Tide", "7");
    WriteTagged(FTree / "a.mp3", "Ash", "Quote \" and \\", "12");
    WriteTagged(FTree / "sub/C.MP3", "Cedar", "Deep", "1");
    WriteFileBytes(FTree / "sub/cover.jpg", "jpeg");
  }

  std::vector<std::string> FinderLines() const {
    TFileFinder finder(true, "*.mp3", FTree.Path());
    finder.Start();
    finder.Wait();
    return finder.Results();
  }

  TTempFolder FTree;
  TTempFolder FScratch;
};

TEST_F(CliScan, PrintsTheFindersLinesOneAPerLine) {
  const TRun run = RunCli({"scan", FTree.Path()});
  EXPECT_EQ(run.ExitCode, 0);
  std::string expected;
  for (const auto& line : FinderLines()) expected += line + "\n";
  EXPECT_EQ(run.Out, expected);
  EXPECT_EQ(run.Err, "");  // no progress when stderr is no terminal
  EXPECT_NE(run.Out.find(FTree / "b.mp3\x01Kestrel\x02Low Tide\x03\x04\x05"
                                 "7\n"),
            std::string::npos);
}

TEST_F(CliScan, AddsTheFinalSlashToTheFolder) {
  std::string folder = FTree.Path();
  folder.pop_back();
  const TRun run = RunCli({"scan", "--format", "lines", folder});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Out, RunCli({"scan", FTree.Path()}).Out);
}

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

TEST_F(CliScan, SaveWritesNothingForAnEmptyResult) {
  TTempFolder empty;
  const TRun run = RunCli({"scan", "--save", empty.Path()}, {.WorkingFolder = FScratch.Path()});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Out, "");
  EXPECT_FALSE(platform::FileExists(FScratch / kListFileName));
}

TEST_F(CliScan, AMissingFolderIsAClearFailure) {
  const TRun run = RunCli({"scan", FTree / "missing"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(run.Err, "sorrelwright-cli scan: no such folder: " + FTree / "missing" + "\n");
  EXPECT_EQ(RunCli({"scan", FTree / "b.mp3"}).ExitCode, 1);  // a file is no folder
}

TEST_F(CliScan, UsageErrorsExitWithTwo) {
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"scan", "--bogus"},
                                                    {"scan", "a", "b"},
                                                    {"scan", "--format", "xml"},
                                                    {"scan", "--format"}}) {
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

TEST_F(CliScan, CtrlCStopsCleanlyWithWhatWasFound) {
  const TRun run = RunCli({"scan", "--save", FTree.Path()},
                          {.WorkingFolder = FScratch.Path(), .InterruptFirst = true});
  EXPECT_EQ(run.ExitCode, 130);  // ended by its own hand, not killed by the signal
  EXPECT_EQ(run.Out, "");      // the stop came before the first folder
  EXPECT_FALSE(platform::FileExists(FScratch / kListFileName));  // an unfinished list is not saved
}

}  // namespace
}  // namespace sorrelwright
