// What every subcommand of sorrelwright-cli shares: options and operands, usage errors, help,
// JSON output, names of any bytes, and progress only on a terminal. Runs the real program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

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

// A name that is no valid UTF-8: "café" with the e-acute as the single Latin-1 byte E9.
const std::string kLatin1Name = "caf\xE9.mp3";

TEST(CliConventions, EveryCommandsHelpDocumentsItsExitStatus) {
  for (const char* command : {"show", "scan", "save", "move"}) {
    const TRun run = test::RunCli({command, "--help"});
    EXPECT_EQ(run.ExitCode, 0) << command;
    EXPECT_EQ(run.Err, "") << command;
    // The newline in front ties the words to the start of a line, so a mention of the exit status
    // inside a sentence does not count.
    EXPECT_NE(run.Out.find("\nexit status: 0 "), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find(" 2 a usage"), std::string::npos) << run.Out;
    // The help is also the command's section of the manual page, set without filling.
    std::size_t start = 0;
    // The length is counted in bytes without the newline, so a line may hold 79 at most. Each
    // round moves start just past the newline found, and the loop ends when no newline is left.
    for (std::size_t end; (end = run.Out.find('\n', start)) != std::string::npos; start = end + 1) {
      EXPECT_LT(end - start, 80u) << command << ": " << run.Out.substr(start, end - start);
    }
    // After the loop start stands behind the last newline. It equals the size only when nothing
    // follows that newline.
    EXPECT_EQ(start, run.Out.size()) << command << ": the help ends in a newline";
  }
}

TEST(CliConventions, VersionIsTheProjectsOnStdout) {
  const TRun run = test::RunCli({"--version"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Out, std::string("sorrelwright-cli ") + SW_VERSION + "\n");
  EXPECT_EQ(run.Err, "");
}

// A usage error says what is wrong, the usage and where the help is, all on stderr, and exits 2.
TEST(CliConventions, UsageErrorsGoToStderrWithTheUsage) {
  TTempFolder folder;
  // Each row pairs a command line with the message it must give, without the program and command
  // in front, which the loop adds from the row's first word.
  const struct {
    std::vector<std::string> Arguments;
    std::string Message;
  } cases[] = {
      {{"show", "-x.mp3"}, "unknown option '-x.mp3'"},
      {{"scan", "-x"}, "unknown option '-x'"},
      {{"save", "-x.mp3", "--artist", "K", "--title", "T"}, "unknown option '-x.mp3'"},
      {{"move", "--root", ".", "-q"}, "unknown option '-q'"},
      {{"scan", "--save=yes", "."}, "unknown option '--save=yes'"},
      {{"save", "a.mp3", "--artist", "K", "--title", "T", "--format", "xml"},
       "unknown format 'xml': use 'text' or 'json'"},
      {{"move", "--root", ".", "--format=lines"}, "unknown format 'lines': use 'text' or 'json'"},
      {{"scan", "--format", "text"}, "unknown format 'text': use 'lines' or 'json'"},
      // Text goes into tags and names as UTF-8: bytes of another encoding are refused, not
      // saved as replacement characters.
      {{"save", "a.mp3", "--artist", "Bj\xF6rk", "--title", "T"},
       "the value of --artist is not valid UTF-8"},
      {{"save", "a.mp3", "--artist", "K", "--title=T\xC3"},
       "the value of --title is not valid UTF-8"},
      {{"save", "a.mp3", "--artist", "K", "--title", "T", "--pattern", "%1 \xFF"},
       "the value of --pattern is not valid UTF-8"},
      {{"move", "--root", ".", "--layout", "artist\x80"},
       "the value of --layout is not valid UTF-8"},
      // A pattern that can make no file name is refused before any file is touched.
      {{"save", "a.mp3", "--artist", "K", "--title", "T", "--pattern", "%1/%0"},
       "--pattern '%1/%0': A \"/\" cannot stand in a file name (it would not make a folder)."},
      {{"fix", "--pattern", " ", "a.mp3"},
       "--pattern ' ': The pattern is empty: every file would be named \".mp3\", a hidden name."},
  };
  for (const auto& row : cases) {
    const std::string& command = row.Arguments.front();
    // The folder is empty, so the files the rows name do not exist. Exit status 2 and not 1
    // therefore also shows that the arguments are checked before a file is looked for.
    const TRun run = RunCli(row.Arguments, folder);
    EXPECT_EQ(run.ExitCode, 2) << row.Message;
    EXPECT_EQ(run.Out, "") << row.Message;
    // rfind with position 0 can only match at the very start, so this asks whether stderr begins
    // with the message. The newline after it makes sure that nothing is added to the message.
    EXPECT_EQ(run.Err.rfind("sorrelwright-cli " + command + ": " + row.Message + "\n", 0), 0u)
        << run.Err;
    EXPECT_NE(run.Err.find("\nusage: sorrelwright-cli " + command + " "), std::string::npos)
        << run.Err;
    EXPECT_NE(run.Err.find("Try 'sorrelwright-cli " + command + " --help'.\n"), std::string::npos)
        << run.Err;
  }
}

TEST(CliConventions, DoubleDashLetsAnOperandBeginWithADash) {
  TTempFolder folder;
  // Both names would be taken for options without "--": one begins with a single dash, and the
  // file in the folder begins like the help option.
  WriteFileBytes(folder / "-x.mp3", TaggedFile());
  std::filesystem::create_directory(folder / "-dir");
  WriteFileBytes(folder / "-dir/--help.mp3", TaggedFile());

  // The folder is the working folder of the run, so the operand can be given as the bare "-x.mp3".
  // An absolute path would begin with a slash and test nothing.
  TRun run =
      RunCli({"save", "--artist", "K", "--title", "T", "--no-rename", "--", "-x.mp3"}, folder);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, "-x.mp3\n");
  TMP3File saved;
  saved.Load(folder / "-x.mp3");
  EXPECT_EQ(saved.V2Tag.Artist, "K");

  run = RunCli({"scan", "--", "-dir"}, folder);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  // The path is printed as the operand began it, "-dir/", with no "./" put in front.
  EXPECT_EQ(run.Out.rfind("-dir/--help.mp3\x01", 0), 0u) << run.Out;

  // After "--", even "--help" is a file.
  run = RunCli({"show", "--", "-dir/--help.mp3"}, folder);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out.rfind("{\"path\":\"-dir/--help.mp3\",", 0), 0u) << run.Out;
}

TEST(CliSaveJson, ReportsThePathAndWhetherTheFileWasRenamed) {
  TTempFolder folder;
  WriteFileBytes(folder / "a.mp3", TaggedFile());
  WriteFileBytes(folder / "b.mp3", TaggedFile());
  // Track 2 is written with two digits in the new name, hence "K - 02 - T.mp3".
  TRun run =
      RunCli({"save", "a.mp3", "--artist", "K", "--title", "T", "--track", "2", "--format", "json"},
             folder);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  // "file" keeps the name as it was given and "path" tells where the file is now, so a script can
  // follow a renamed file.
  EXPECT_EQ(run.Out,
            "{\"file\":\"a.mp3\",\"path\":\"K - 02 - T.mp3\",\"renamed\":true,\"saved\":true,"
            "\"dropped\":[\"ID3v1 tag at the end of the audio: 128 bytes\"],\"errors\":[]}\n");
  EXPECT_TRUE(platform::FileExists(folder / "K - 02 - T.mp3"));

  // With --no-rename "path" repeats "file" and "renamed" is false, though the save itself goes
  // through just the same.
  run = RunCli({"save", "b.mp3", "--artist", "K", "--title", "T", "--no-rename", "--format=json"},
               folder);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out,
            "{\"file\":\"b.mp3\",\"path\":\"b.mp3\",\"renamed\":false,\"saved\":true,"
            "\"dropped\":[\"ID3v1 tag at the end of the audio: 128 bytes\"],\"errors\":[]}\n");
}

TEST(CliSaveJson, FailuresAreInTheObjectAndOnStderr) {
  TTempFolder folder;
  // A missing file is a failure of the work and not of the command line: exit status 1, one line
  // on stderr without the usage, and still an object on stdout.
  TRun run =
      RunCli({"save", "gone.mp3", "--artist", "K", "--title", "T", "--format", "json"}, folder);
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Out,
            "{\"file\":\"gone.mp3\",\"path\":\"gone.mp3\",\"renamed\":false,\"saved\":false,"
            "\"dropped\":[],\"errors\":[\"no file at 'gone.mp3'\"]}\n");
  EXPECT_EQ(run.Err, "sorrelwright-cli save: no file at 'gone.mp3'\n");

  // The target name is taken by a folder: the rename fails, the save goes on under the old name.
  WriteFileBytes(folder / "a.mp3", TaggedFile());
  // No --track is given, so the name to be made carries 00; the folder must have exactly that name
  // to stand in the way.
  std::filesystem::create_directory(folder / "K - 00 - T.mp3");
  run = RunCli({"save", "a.mp3", "--artist", "K", "--title", "T", "--format", "json"}, folder);
  // The tags were saved, yet the failed rename alone is enough for exit status 1. Scripts have to
  // read "saved" and "renamed" to tell the two apart.
  EXPECT_EQ(run.ExitCode, 1);
  // The comparison stops where the first error's text begins, so the wording of that error is left
  // open while the list must not be empty.
  EXPECT_EQ(run.Out.rfind("{\"file\":\"a.mp3\",\"path\":\"a.mp3\",\"renamed\":false,"
                          "\"saved\":true,\"dropped\":[\"ID3v1 tag at the end of the audio: "
                          "128 bytes\"],\"errors\":[\"",
                          0),
            0u)
      << run.Out;
  EXPECT_NE(run.Err.find("sorrelwright-cli save: "), std::string::npos);
}

// A save says what it drops; with --keep-pictures the cover is not among it.
TEST(CliSaveJson, ListsWhatTheSaveDropped) {
  TTempFolder folder;
  // The length 13 has to be given because the literal holds NUL bytes: one for the text encoding,
  // nine characters of MIME type, its NUL, the picture type 3 (front cover) and the NUL of an
  // empty description. Without it the string would end before its first character.
  const std::string cover = std::string("\0image/png\0\x03\0", 13) + std::string(1500, 'p');
  const std::string file =
      test::Tag(3, test::Frame23("TIT2", test::Latin1Text("old")) + test::Frame23("APIC", cover)) +
      test::Audio(900);
  WriteFileBytes(folder / "a.mp3", file);
  WriteFileBytes(folder / "b.mp3", file);
  TRun run =
      RunCli({"save", "a.mp3", "--artist", "K", "--title", "T", "--no-rename", "--format", "json"},
             folder);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  // The picture is the whole list: the old title is replaced rather than reported, and there is no
  // ID3v1 tag here to drop. The 1500 bytes of picture data are given as 1 KB.
  EXPECT_NE(run.Out.find("\"dropped\":[\"APIC: front cover, image/png, 1 KB\"]"), std::string::npos)
      << run.Out;
  // The notice goes to stderr in JSON format too, beside the entry in the object.
  EXPECT_NE(run.Err.find("dropped APIC: front cover"), std::string::npos) << run.Err;
  run = RunCli({"save", "b.mp3", "--artist", "K", "--title", "T", "--no-rename", "--keep-pictures",
                "--format", "json"},
               folder);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(run.Out.find("\"dropped\":[]"), std::string::npos) << run.Out;
  // An empty "dropped" only says that nothing was lost. Finding the 1500 bytes in the saved file
  // proves that the cover is there.
  EXPECT_NE(test::ReadFileBytes(folder / "b.mp3").find(std::string(1500, 'p')), std::string::npos);
}

// Two files of one artist and album, listed in the working folder under the default list name, so
// that the tests can run move without --list. Googletest makes a new fixture for each test, so
// every test starts with its own folder and files still in place.
class CliMoveJson : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(FFolder / "root");
    std::vector<std::string> lines;
    for (const std::string name : {"a.mp3", "b.mp3"}) {
      // Each file holds just its own name and no tags, so artist and album can only come from the
      // list lines.
      WriteFileBytes(FFolder / name, name);
      // The literals are split where the next character is a hex digit: the A of Ash, the C of
      // Cinders and the 0 of the track would otherwise join the escape before them. The t of title
      // and the g of genre are no hex digits and may follow directly.
      lines.push_back(FFolder / name + "\x01" + "Ash\x02title\x03" + "Cinders\x04genre\x05" + "01");
    }
    ASSERT_FALSE(SaveListFile(FFolder / kListFileName, lines));
  }
  TTempFolder FFolder;
};

TEST_F(CliMoveJson, DryRunPrintsEachActionAsAnObject) {
  const TRun run =
      RunCli({"move", "--root", "root", "--min", "1", "--dry-run", "--format", "json"}, FFolder);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  const std::string target = "root/Ash/Cinders/";
  // The folder is announced once, before the first move into it, though both files go there.
  // Targets are relative because --root was, while the sources stay absolute as the list has them.
  EXPECT_EQ(run.Out, "{\"action\":\"mkdir\",\"target\":\"" + target + "\"}\n" +
                         "{\"action\":\"move\",\"source\":\"" + (FFolder / "a.mp3") +
                         "\",\"target\":\"" + target + "a.mp3\"}\n" +
                         "{\"action\":\"move\",\"source\":\"" + (FFolder / "b.mp3") +
                         "\",\"target\":\"" + target + "b.mp3\"}\n");
  EXPECT_TRUE(platform::FileExists(FFolder / "a.mp3"));
}

TEST_F(CliMoveJson, AFailedMoveIsAnErrorObjectAndAnErrorLineOnStderr) {
  // A folder named like the second target blocks that move only. It also creates the album folder,
  // which is why no mkdir object is expected below.
  std::filesystem::create_directories(FFolder / "root/Ash/Cinders/b.mp3");
  const TRun run = RunCli({"move", "--root", "root", "--min", "1", "--format", "json"}, FFolder);
  EXPECT_EQ(run.ExitCode, 1);
  const std::string source = FFolder / "b.mp3", target = "root/Ash/Cinders/b.mp3";
  // The reason is the system's own text for "file exists", asked for at run time, so the test does
  // not depend on how the platform words it.
  const std::string reason = std::make_error_code(std::errc::file_exists).message();
  EXPECT_EQ(run.Out, "{\"action\":\"move\",\"source\":\"" + (FFolder / "a.mp3") +
                         "\",\"target\":\"root/Ash/Cinders/a.mp3\"}\n" +
                         "{\"action\":\"error\",\"source\":\"" + source + "\",\"target\":\"" +
                         target + "\",\"error\":\"" + reason + "\"}\n");
  // The line for stderr keeps its tab-separated form whatever --format says, and it is all that
  // stderr holds.
  EXPECT_EQ(run.Err, "error\t" + source + "\t" + target + "\t" + reason + "\n");
  EXPECT_TRUE(platform::FileExists(FFolder / "b.mp3"));
}

// Text output gives a name's bytes exactly; JSON gives text and, for a name that is no UTF-8,
// the exact bytes in hexadecimal.
TEST(CliNames, ScanAndSaveGiveTheNamesBytes) {
  TTempFolder folder;
  std::filesystem::create_directory(folder / "in");
  // These files have no tags, so the test is about the names alone. One name is not valid UTF-8;
  // the other is, but holds a line break.
  WriteFileBytes(folder / ("in/" + kLatin1Name), test::Audio(600));
  WriteFileBytes(folder / "in/line\nbreak.mp3", test::Audio(600));
  const std::string hex = "696e2f636166e92e6d7033";  // "in/caf\xE9.mp3"

  TRun run = RunCli({"scan", "in"}, folder);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out.rfind("in/" + kLatin1Name + "\x01", 0), 0u) << run.Out;
  // A line break in a name cannot stand in a text of lines: left out, and said so.
  EXPECT_EQ(run.Out.find("break.mp3"), std::string::npos) << run.Out;
  EXPECT_NE(run.Err.find("1 file(s) with a line break in the path left out"), std::string::npos)
      << run.Err;
  // JSON escapes the line break as \n, so the file that the list lines had to leave out is listed
  // here.
  run = RunCli({"scan", "--format", "json", "in"}, folder);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  // The byte E9 becomes the replacement character U+FFFD, in UTF-8 EF BF BD. That cannot be turned
  // back into the name, so the hex field carries the real bytes.
  EXPECT_EQ(run.Out.rfind("{\"FileName\":\"in/caf\xEF\xBF\xBD.mp3\",\"FileName_hex\":\"" + hex +
                              "\",\"Artist\":",
                          0),
            0u)
      << run.Out;
  // "Artist" follows directly: a name that is valid UTF-8 gets no hex field, even with a line
  // break in it.
  EXPECT_NE(run.Out.find("\n{\"FileName\":\"in/line\\nbreak.mp3\",\"Artist\":"), std::string::npos)
      << run.Out;

  run = RunCli({"save", "in/" + kLatin1Name, "--artist", "K", "--title", "T", "--no-rename",
                "--format", "json"},
               folder);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(run.Out.find(",\"path\":\"in/caf\xEF\xBF\xBD.mp3\",\"path_hex\":\"" + hex + "\","),
            std::string::npos)
      << run.Out;
  run = RunCli({"save", "in/line\nbreak.mp3", "--artist", "K", "--title", "T", "--no-rename"},
               folder);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, "in/line\nbreak.mp3\n");
  TMP3File saved;
  saved.Load(folder / "in/line\nbreak.mp3");
  EXPECT_EQ(saved.V2Tag.Title, "T");
}

TEST(CliNames, MoveGivesTheNamesBytes) {
  TTempFolder folder;
  std::filesystem::create_directory(folder / "root");
  WriteFileBytes(folder / kLatin1Name, "audio");
  // The listed path is relative and is found from the working folder. K and T are no hex digits,
  // so they may follow their escapes within one literal.
  ASSERT_FALSE(SaveListFile(folder / kListFileName, {kLatin1Name + "\x01K\x02T\x03\x04\x05"}));
  const std::string target = "root/Other/" + kLatin1Name;

  TRun run = RunCli({"move", "--root", "root", "--dry-run", "--format", "json"}, folder);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  // Without --min 1 an artist with a single file gets no folder, so the file goes to Other. The
  // mkdir target is plain ASCII and has no hex field; source and target each get their own.
  EXPECT_EQ(run.Out,
            "{\"action\":\"mkdir\",\"target\":\"root/Other/\"}\n"
            "{\"action\":\"move\",\"source\":\"caf\xEF\xBF\xBD.mp3\","
            "\"source_hex\":\"636166e92e6d7033\","
            "\"target\":\"root/Other/caf\xEF\xBF\xBD.mp3\","
            "\"target_hex\":\"726f6f742f4f746865722f636166e92e6d7033\"}\n");

  run = RunCli({"move", "--root", "root"}, folder);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  // The real run prints the move only, with the raw byte in both names; the new folder goes
  // unmentioned.
  EXPECT_EQ(run.Out, "move\t" + kLatin1Name + "\t" + target + "\n");
  EXPECT_EQ(ReadFileBytes(folder / target), "audio");
}

TEST(CliNames, ShowGivesTheBytesOfANameThatIsNoUtf8) {
  TTempFolder folder;
  WriteFileBytes(folder / kLatin1Name, TaggedFile());
  const TRun run = RunCli({"show", kLatin1Name}, folder);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(
      run.Out.rfind("{\"path\":\"caf\xEF\xBF\xBD.mp3\",\"path_hex\":\"636166e92e6d7033\",", 0), 0u)
      << run.Out;
}

// Runs sorrelwright-cli with stderr on a pseudo-terminal, TERM set as given, and stdout in a
// file; returns what the terminal received.
std::string StderrOnTerminal(const std::vector<std::string>& arguments, const std::string& term,
                             std::string& out) {
  TTempFolder scratch;
  const std::string outPath = scratch / "out";
  std::vector<std::string> words = {SW_CLI_PATH};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of words, so words must not change from here until execve.
  // They are char* and not const because execve asks for that.
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::string termSetting = "TERM=" + term;
  std::string stateSetting = "XDG_STATE_HOME=" + scratch.Path();  // the moves are journalled
  // This is the whole environment of the program. Nothing of the test's own, such as its TERM, can
  // reach it and decide whether progress is shown.
  char* envp[] = {termSetting.data(), stateSetting.data(), nullptr};
  int terminal = -1, side = -1;
  if (openpty(&terminal, &side, nullptr, nullptr, nullptr) != 0) {
    throw std::runtime_error("openpty failed");
  }
  // fork copies the stdio buffers along with everything else, so they are emptied first and the
  // child holds no text that is still to be printed.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    const int file = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Stdout goes to the file and only stderr to the terminal. The child leaves by _exit so that
    // it does not run the exit handlers it inherited; 126 and 127 both fail the status check at
    // the end.
    if (file < 0 || dup2(file, 1) < 0 || dup2(side, 2) < 0) _exit(126);
    close(terminal);
    execve(argv[0], argv.data(), envp);
    _exit(127);
  }
  // The parent has to let go of its copy of this side. While one copy is open the read below would
  // wait for more and never report the end.
  close(side);
  std::string received;
  char buffer[4096];
  // Once the program has ended and closed its side, reading fails with EIO.
  for (ssize_t count; (count = read(terminal, buffer, sizeof buffer)) != 0;) {
    // A signal only interrupts the read, so it is tried again. Other errors end the loop, and that
    // is the usual way out.
    if (count < 0) {
      if (errno == EINTR) continue;
      break;
    }
    received.append(buffer, static_cast<std::size_t>(count));
  }
  close(terminal);
  int status = 0;
  // The wait comes after the reading: a program with much to say would block on a full terminal
  // buffer, and waiting for it first would never end.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << received;
  out = ReadFileBytes(outPath);
  return received;
}

TEST(CliScanProgress, ShownOnATerminalAndNeverWithTermDumb) {
  TTempFolder folder;
  WriteFileBytes(folder / "a.mp3", test::Audio(300));  // untagged: the name gives the artist
  std::string out;
  const std::string shown = StderrOnTerminal({"scan", folder.Path()}, "xterm", out);
  // Whatever was shown while it ran, the line is cleared at the end.
  EXPECT_NE(shown.find("\r\x1b[K"), std::string::npos) << shown;
  // Stdout is the same on both runs, whatever the terminal gets: the list line with no trace of
  // the progress. The "a" stands apart from \x01 because it is a hex digit.
  EXPECT_EQ(out, folder /
                     "a.mp3\x01"
                     "a\x02\x03\x04\x05\n");

  const std::string dumb = StderrOnTerminal({"scan", folder.Path()}, "dumb", out);
  EXPECT_EQ(dumb, "");
  EXPECT_EQ(out, folder /
                     "a.mp3\x01"
                     "a\x02\x03\x04\x05\n");
}

TEST(CliMoveProgress, ShownOnATerminalAndNeverWithTermDumb) {
  TTempFolder folder;
  std::filesystem::create_directory(folder / "root");
  for (const char* term : {"xterm", "dumb"}) {
    // The first round moves the file away, so file and list are written anew for each terminal
    // type.
    WriteFileBytes(folder / "a.mp3", "audio");
    ASSERT_FALSE(SaveListFile(folder / kListFileName, {folder / "a.mp3" + "\x01"
                                                                          "Ash\x02t\x03\x04\x05"}));
    std::string out;
    const std::string shown = StderrOnTerminal(
        {"move", "--root", folder / "root", "--min", "1", "--list", folder / kListFileName}, term,
        out);
    EXPECT_EQ(out, "move\t" + (folder / "a.mp3") + "\t" + (folder / "root/Ash/a.mp3") + "\n");
    if (std::string_view(term) == "dumb") {
      EXPECT_EQ(shown, "");
    } else {
      EXPECT_NE(shown.find("Moving... "), std::string::npos) << shown;
      // One file is listed, so the total after the slash is 1.
      EXPECT_NE(shown.find("/1  Ash"), std::string::npos) << shown;
      // The line is cleared at the end.
      EXPECT_EQ(shown.substr(shown.size() - 4), "\r\x1b[K") << shown;
    }
    // The moved file would still hold the target name in the second round, and that move would
    // fail.
    std::filesystem::remove_all(folder / "root/Ash");
  }
}

}  // namespace
}  // namespace sorrelwright
