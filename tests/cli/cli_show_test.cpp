// sorrelwright-cli show, run as the real program.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures.h"

namespace sorrelwright {
namespace {

using test::Frame23;
using test::Latin1Text;
using test::RunCli;
using test::Tag;
using test::Trailer;
using test::TTempFolder;
using test::WriteFileBytes;

// Counts line feeds, so text after the last one is not counted. The tests use it for both streams,
// where each object or message ends with a line feed.
int CountLines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Compares the whole object, so a new, renamed or reordered field breaks this test. The values are
// chosen to need work: "5/9" becomes track 5, "(17)Rock" becomes Rock, the Latin-1 byte E9 becomes
// the UTF-8 pair C3 A9, and genre index 147 is shown as Synthpop. Quotes, backslashes and tabs
// have to be escaped.
TEST(CliShow, PrintsOneJsonObjectPerFileWithEveryField) {
  TTempFolder folder;
  const std::string path = folder / "07 - Name \"Artist\" - Title.mp3";
  const std::string frames =
      Frame23("TIT2", Latin1Text("Say \"hi\"\\")) + Frame23("TPE1", Latin1Text("Caf\xE9")) +
      Frame23("TRCK", Latin1Text("5/9")) + Frame23("TCON", Latin1Text("(17)Rock")) +
      Frame23("COMM", std::string("\0engd\0Tab\there", 14));
  const std::string tag = Tag(3, frames, 10);
  WriteFileBytes(path,
                 tag + test::Audio(300) + Trailer({"One", "Two", "Three", "1999", "Note", 4, 147}));
  const test::TRunResult run = RunCli({"show", path});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Err, "");
  // Offsets count from the start of the file. The audio begins where the tag ends and is 300 bytes
  // long, so the 128-byte trailer lies at the tag size plus 300.
  const std::string expected =
      "{\"path\":\"" + folder.Path() + "07 - Name \\\"Artist\\\" - Title.mp3\"," +
      "\"v1\":{\"present\":true,\"version\":2,\"title\":\"One\",\"artist\":\"Two\",\"album\":"
      "\"Three\","
      "\"year\":\"1999\",\"comment\":\"Note\",\"track\":4,\"genre_index\":147,\"genre\":"
      "\"Synthpop\"},"
      "\"v2\":{\"present\":true,\"version\":3,\"tag_size\":" +
      std::to_string(tag.size()) +
      ",\"title\":\"Say \\\"hi\\\"\\\\\",\"artist\":\"Caf\xC3\xA9\",\"album\":\"\",\"track\":5,"
      "\"year\":\"\",\"genre\":\"Rock\",\"comment\":\"Tab\\there\"},"
      "\"file_name\":{\"present\":true,\"artist\":\"Name "
      "\\\"Artist\\\"\",\"title\":\"Title\",\"album\":\"\","
      "\"track\":7,\"year\":\"\"},"
      "\"extra\":{\"frames\":[{\"id\":\"COMM\",\"size\":14}],\"cut_values\":[],"
      "\"unreadable_bytes\":0,\"audio\":{\"start\":" +
      std::to_string(tag.size()) + ",\"end\":" + std::to_string(tag.size() + 300) +
      "},\"front_tags\":[],\"end_tags\":[{\"kind\":\"ID3v1\",\"offset\":" +
      std::to_string(tag.size() + 300) +
      ",\"size\":128}],\"save_drops\":\"ID3v1 tag, 1 other frame\"}}\n";
  EXPECT_EQ(run.Out, expected);
}

// Builds a file with things a save does not keep, and checks that each is listed with its size and
// named again in save_drops. The title is a field of its own and therefore not among the extra
// frames.
TEST(CliShow, ListsWhatASaveWouldDrop) {
  TTempFolder folder;
  const std::string path = folder / "song.mp3";
  // The picture frame has 14 bytes before the image data: encoding, MIME type with its zero,
  // picture type 3 and an empty description. With 2048 bytes of data that gives the size 2062,
  // shown as 2 KB in the summary.
  const std::string picture = std::string("\0image/jpeg\0\x03\0", 14) + std::string(2048, 'j');
  const std::string tag = Tag(3, Frame23("TIT2", Latin1Text("Song")) + Frame23("APIC", picture) +
                                     Frame23("USLT", std::string("\0eng\0words", 10)));
  // An APEv2 tag without a header between the audio and the trailer: 32 bytes of footer only.
  const std::string ape =
      std::string("APETAGEX\xD0\x07\0\0\x20\0\0\0\0\0\0\0\0\0\0\0", 24) + std::string(8, '\0');
  WriteFileBytes(path, tag + test::Audio(300) + ape + Trailer({}));
  const test::TRunResult run = RunCli({"show", path});
  EXPECT_EQ(run.ExitCode, 0);
  // The end tags come in file order: the APEv2 footer starts right after the audio, at 300, and is
  // 32 bytes long, so the ID3v1 trailer starts at 332, both counted from the end of the first tag.
  const std::string extra =
      "\"extra\":{\"frames\":[{\"id\":\"APIC\",\"size\":2062,\"picture_type\":3,"
      "\"mime\":\"image/jpeg\"},{\"id\":\"USLT\",\"size\":10}],\"cut_values\":[],"
      "\"unreadable_bytes\":0,\"audio\":{\"start\":" +
      std::to_string(tag.size()) + ",\"end\":" + std::to_string(tag.size() + 300) +
      "},\"front_tags\":[],\"end_tags\":[{\"kind\":\"APEv2\",\"offset\":" +
      std::to_string(tag.size() + 300) +
      ",\"size\":32},{\"kind\":\"ID3v1\",\"offset\":" + std::to_string(tag.size() + 332) +
      ",\"size\":128}],\"save_drops\":\"cover art (2 KB), lyrics, APEv2 tag, ID3v1 tag\"}}\n";
  EXPECT_NE(run.Out.find(extra), std::string::npos) << run.Out;
}

// What show says lies around the audio is what save drops, and save keeps the audio alone.
TEST(CliShowAndSave, AgreeOnTheTagsAroundTheAudio) {
  const std::string head = Tag(3, Frame23("TIT2", Latin1Text("Old")), 10);
  const std::string audio = test::Audio(1500);
  const std::string second = Tag(3, Frame23("TPE1", Latin1Text("Older")));
  const std::string appended = test::TagWithFooter(test::Frame24("TIT2", Latin1Text("Appended")));
  struct TCase {
    const char* Name;
    std::string Front, Tail;
    std::string FrontTags, EndTags;  // the kinds show names, in file order
    int Dropped;                     // the lines save prints of what it dropped
  };
  const TCase cases[] = {
      {"APEv2 of 131 bytes", "", test::ApeTag(67, true), "", "APEv2", 1},
      {"ID3v1 before APEv2", "", Trailer({}) + test::ApeTag(67, true), "", "ID3v1 APEv2", 2},
      {"appended ID3v2 after APEv2", "", test::ApeTag(20, false) + appended, "", "APEv2 ID3v2", 2},
      {"appended ID3v2 after ID3v1", "", Trailer({}) + appended, "", "ID3v1 ID3v2", 2},
      {"a second ID3v2 tag", second, Trailer({}), "ID3v2", "ID3v1", 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolder folder;
    const std::string path = folder / "a.mp3";
    WriteFileBytes(path, head + c.Front + audio + c.Tail);
    const test::TRunResult shown = RunCli({"show", path});
    ASSERT_EQ(shown.ExitCode, 0) << shown.Err;
    // Collects the kinds of one list, joined by blanks, for example "ID3v1 APEv2". The search runs
    // from the list's name to the next closing bracket, so kinds of a later list are not picked
    // up. The 8 is the length of the text "kind":" with its three quotes. When no further kind is
    // found, npos is not below the end and the loop stops.
    const auto kinds = [&](const char* list) {
      std::string named;
      const std::size_t from = shown.Out.find(list);
      const std::size_t to = shown.Out.find(']', from);
      for (std::size_t at = shown.Out.find("\"kind\":\"", from); at < to;
           at = shown.Out.find("\"kind\":\"", at + 1))
        named += (named.empty() ? "" : " ") +
                 shown.Out.substr(at + 8, shown.Out.find('"', at + 8) - at - 8);
      return named;
    };
    EXPECT_EQ(kinds("\"front_tags\""), c.FrontTags);
    EXPECT_EQ(kinds("\"end_tags\""), c.EndTags);
    const test::TRunResult saved =
        RunCli({"save", path, "--artist", "A", "--title", "T", "--no-rename"});
    ASSERT_EQ(saved.ExitCode, 0) << saved.Err;
    // The new tag, then the audio and nothing else.
    const std::string bytes = test::ReadFileBytes(path);
    // The size bytes are read by index below, so a shorter file has to end the test here.
    ASSERT_GE(bytes.size(), 10u);
    // An ID3v2 header has 10 bytes, and bytes 6 to 9 hold the size of the rest with 7 bits each,
    // highest first. The shifts are therefore 21, 14, 7 and 0: the bytes 0, 0, 2, 1 mean 2 * 128 +
    // 1 = 257, and the tag would end at 267.
    std::size_t tagEnd = 10;
    for (int i = 6; i < 10; ++i) tagEnd += static_cast<std::size_t>(bytes[i]) << (7 * (9 - i));
    // The comparison stands inside EXPECT_TRUE, so a mismatch does not print 1500 bytes of audio.
    EXPECT_TRUE(bytes.substr(tagEnd) == audio);
    EXPECT_EQ(CountLines(saved.Err), c.Dropped) << saved.Err;
  }
}

// The two bad arguments, a missing file and a folder, stand between the good ones, so Second
// appears only if the run goes on after both. Each bad argument gives one line on stderr and
// nothing on stdout, and the exit code is 1 although two files were shown.
TEST(CliShow, MissingFileIsReportedAndTheOthersAreStillShown) {
  TTempFolder folder;
  WriteFileBytes(folder / "a.mp3", Tag(3, Frame23("TIT2", Latin1Text("First"))));
  WriteFileBytes(folder / "b.mp3", Tag(3, Frame23("TIT2", Latin1Text("Second"))));
  const test::TRunResult run =
      RunCli({"show", folder / "a.mp3", folder / "gone.mp3", folder.Path(), folder / "b.mp3"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(CountLines(run.Out), 2);
  EXPECT_NE(run.Out.find("\"title\":\"First\""), std::string::npos);
  EXPECT_NE(run.Out.find("\"title\":\"Second\""), std::string::npos);
  EXPECT_EQ(run.Out.find("gone.mp3"), std::string::npos);
  EXPECT_NE(run.Err.find("gone.mp3\": No such file or directory"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("Is a directory"), std::string::npos) << run.Err;
  EXPECT_EQ(CountLines(run.Err), 2);
}

TEST(CliShow, ControlCharactersInAPathAreEscapedEverywhere) {
  TTempFolder folder;
  const std::string path = folder / "line\nbreak.mp3";
  WriteFileBytes(path, "tiny");
  const test::TRunResult run = RunCli({"show", path, folder / "no\x01.mp3"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(CountLines(run.Out), 1);
  EXPECT_NE(run.Out.find("line\\nbreak.mp3"), std::string::npos);
  EXPECT_NE(run.Err.find("no\\u0001.mp3"), std::string::npos) << run.Err;
}

// A lone "--" ends the options but names no file, so it is as much a usage error as no argument at
// all.
TEST(CliShow, UsageErrorsExitWith2) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"show"}, std::vector<std::string>{"show", "--frobnicate", "a.mp3"},
        std::vector<std::string>{"show", "--"}}) {
    const test::TRunResult run = RunCli(arguments);
    EXPECT_EQ(run.ExitCode, 2) << arguments.back();
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find("usage: sorrelwright-cli show"), std::string::npos) << run.Err;
  }
}

// The "--" is taken out of the arguments and not shown as a file: one line comes out for two
// arguments, and nothing fails.
TEST(CliShow, DoubleDashEndsTheOptions) {
  TTempFolder folder;
  WriteFileBytes(folder / "-x.mp3", "tiny");
  const test::TRunResult run = RunCli({"show", "--", folder / "-x.mp3"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(CountLines(run.Out), 1);
}

TEST(CliShow, HelpDescribesTheCommand) {
  const test::TRunResult run = RunCli({"show", "--help"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Err, "");
  EXPECT_NE(run.Out.find("usage: sorrelwright-cli show"), std::string::npos);
  EXPECT_NE(run.Out.find("file_name"), std::string::npos);
}

// Only the program name and the blank after it are compared, so the test does not change with each
// new version number.
TEST(Cli, ListsShowAndReportsItsVersion) {
  const test::TRunResult help = RunCli({"--help"});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_NE(help.Out.find("show"), std::string::npos);
  const test::TRunResult version = RunCli({"--version"});
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_EQ(version.Out.rfind("sorrelwright-cli ", 0), 0u);
}

}  // namespace
}  // namespace sorrelwright
