/*
 * Runs the command-line program as a child process and checks the exit status, output and saved
 * list of its `scan` command. RunCli forks, sends the child's stdout and stderr to files in a
 * scratch folder, waits for the end and returns status and texts. The fixture builds a new tagged
 * tree before each test; the expected lines come from a TFileFinder searching that tree in this
 * process, while JSON and messages are spelled out here. Tree and scratch are separate folders, so
 * captured output and a saved list stay out of the search.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

struct TRun {
  // A failed fork returns this -1 unchanged, which equals no status the tests expect.
  int Status = -1;  // the exit status, or 128 + the signal that ended the program
  std::string Out;
  std::string Err;
};

struct TRunOptions {
  std::string WorkingFolder;    // empty: this process's
  bool InterruptFirst = false;  // Ctrl-C arrives before the program can look at it
};

// Runs sorrelwright-cli with the arguments; stdout and stderr go to files of `scratch`.
TRun RunCli(const TTempFolder& scratch, const std::vector<std::string>& arguments,
            const TRunOptions& options = {}) {
  // Everything that allocates is built before the fork, since the child may not allocate. The
  // first word is both argv[0] and the path for execv, which does not search PATH.
  std::vector<std::string> words = {SW_CLI_PATH};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // By reference, because argv points into the strings of `words`; pointers into loop copies would
  // dangle.
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // Every run reuses these two names, so a second run in a test truncates the first one's files.
  // The earlier TRun keeps its own copies of the text.
  const std::string outPath = scratch / "stdout", errPath = scratch / "stderr";

  TRun run;
  const pid_t pid = fork();
  if (pid < 0) return run;
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // 126 marks a failed setup and 127 below a failed exec, so neither passes for a status the
    // tests expect. _exit skips the exit handlers and stdio buffers inherited from the test
    // process.
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
    // The output files are already open here, so a relative path for them would still mean the
    // parent's folder. A relative SW_CLI_PATH, however, would be looked up in the new one.
    if (!options.WorkingFolder.empty() && chdir(options.WorkingFolder.c_str()) != 0) _exit(126);
    if (options.InterruptFirst) {
      // A blocked SIGINT stays pending across exec, until the program takes it over.
      sigset_t blocked;
      sigemptyset(&blocked);
      sigaddset(&blocked, SIGINT);
      // Must come before raise: unblocked, the signal would end the child before execv and the
      // program would never run.
      sigprocmask(SIG_BLOCK, &blocked, nullptr);
      raise(SIGINT);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  // The output files are complete only once the child has ended, so the reads come after the wait.
  waitpid(pid, &status, 0);
  // A child killed by signal 9, for example, gives 137.
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.Out = ReadFileBytes(outPath);
  run.Err = ReadFileBytes(errPath);
  return run;
}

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
    // The quote and backslash in this title make the JSON test exercise escaping.
    WriteTagged(FTree / "a.mp3", "Ash", "Quote \" and \\", "12");
    WriteTagged(FTree / "sub/C.MP3", "Cedar", "Deep", "1");
    WriteFileBytes(FTree / "sub/cover.jpg", "jpeg");
  }

  // The reference result, with the mask given explicitly. The search runs on its own thread, so
  // Results is read only after Wait.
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
  const TRun run = RunCli(FScratch, {"scan", FTree.Path()});
  EXPECT_EQ(run.Status, 0);
  std::string expected;
  for (const auto& line : FinderLines()) expected += line + "\n";
  EXPECT_EQ(run.Out, expected);
  EXPECT_EQ(run.Err, "");  // no progress when stderr is no terminal
  // Bytes 1 to 5 each open a field; album and genre are empty, so 3, 4 and 5 stand side by side.
  // The literal is split because "\x057" would be read as a single hex escape.
  EXPECT_NE(run.Out.find(FTree / "b.mp3\x01Kestrel\x02Low Tide\x03\x04\x05"
                                 "7\n"),
            std::string::npos);
}

TEST_F(CliScan, AddsTheFinalSlashToTheFolder) {
  std::string folder = FTree.Path();
  // Path() ends in a slash; without it the output must still match that of the full path.
  folder.pop_back();
  const TRun run = RunCli(FScratch, {"scan", "--format", "lines", folder});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, RunCli(FScratch, {"scan", FTree.Path()}).Out);
}

TEST_F(CliScan, JsonGivesTheDecodedFieldsOfEachLine) {
  const TRun run = RunCli(FScratch, {"scan", "--format=json", FTree.Path()});
  EXPECT_EQ(run.Status, 0);
  // `/` binds tighter than `+`, so each path is joined before the text around it. Track numbers
  // come out with two digits: 7 becomes "07" and 12 stays "12", whereas the plain line keeps "7".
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
  const TRun run = RunCli(FScratch, {"scan", "--save", FTree.Path()}, {FScratch.Path()});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(ReadFileBytes(FScratch / kListFileName), JoinListLines(FinderLines()));
}

TEST_F(CliScan, SaveWritesNothingForAnEmptyResult) {
  TTempFolder empty;
  const TRun run = RunCli(FScratch, {"scan", "--save", empty.Path()}, {FScratch.Path()});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, "");
  EXPECT_FALSE(platform::FileExists(FScratch / kListFileName));
}

TEST_F(CliScan, AMissingFolderIsAClearFailure) {
  const TRun run = RunCli(FScratch, {"scan", FTree / "missing"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(run.Err, "sorrelwright-cli scan: no such folder: " + FTree / "missing" + "\n");
  EXPECT_EQ(RunCli(FScratch, {"scan", FTree / "b.mp3"}).Status, 1);  // a file is no folder
}

TEST_F(CliScan, UsageErrorsExitWithTwo) {
  // The first list names its type so that the element type of the outer list is known. The cases
  // are an unknown option, two folders, an unknown format and a missing format value.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"scan", "--bogus"},
                                                    {"scan", "a", "b"},
                                                    {"scan", "--format", "xml"},
                                                    {"scan", "--format"}}) {
    const TRun run = RunCli(FScratch, arguments);
    EXPECT_EQ(run.Status, 2) << arguments.back();
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find("sorrelwright-cli scan: "), std::string::npos) << run.Err;
  }
}

TEST_F(CliScan, HelpDescribesTheCommand) {
  const TRun run = RunCli(FScratch, {"scan", "--help"});
  EXPECT_EQ(run.Status, 0);
  // rfind with position 0 can match only at the start, so this tests a prefix.
  EXPECT_EQ(
      run.Out.rfind("usage: sorrelwright-cli scan [FOLDER] [--save] [--format lines|json]", 0), 0u);
  EXPECT_NE(RunCli(FScratch, {"--help"}).Out.find("scan"), std::string::npos);
}

TEST_F(CliScan, CtrlCStopsCleanlyWithWhatWasFound) {
  const TRun run = RunCli(FScratch, {"scan", "--save", FTree.Path()},
                          {FScratch.Path(), /*InterruptFirst=*/true});
  EXPECT_EQ(run.Status, 130);  // ended by its own hand, not killed by the signal
  EXPECT_EQ(run.Out, "");      // the stop came before the first folder
  EXPECT_FALSE(platform::FileExists(FScratch / kListFileName));  // an unfinished list is not saved
}

}  // namespace
}  // namespace sorrelwright
