// The code page options of sorrelwright-cli: show, scan and move read the ID3v1 texts in the code
// page --codepage names and the ID3v2 texts stored as single bytes in the one --v2-codepage
// names, and a name no code page goes by is a usage error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "code_page_files.h"
#include "fixtures.h"
#include "library/list_line.h"
#include "library/track.h"

namespace sorrelwright {
namespace {

using test::BothTags;
using test::Encoded;
using test::TrailerOf;
using test::TTempFolder;
using test::WriteFileBytes;

// --codepage reads the ID3v1 texts, --v2-codepage the ID3v2 texts stored as single bytes; each
// leaves the other tag as it is.
TEST(CliCodePage, ShowReadsEachTagInTheCodePageNamedForIt) {
  TTempFolder folder;
  // The text is stored as the CP1251 bytes CF F0 E8 E2 E5 F2. Read as Latin-1, each byte becomes
  // the code point of the same number, which is what asLatin1 spells, so the title found tells
  // which page was used.
  const char* text = "\u041F\u0440\u0438\u0432\u0435\u0442";
  const char* asLatin1 = "\u00CF\u00F0\u00E8\u00E2\u00E5\u00F2";
  WriteFileBytes(folder / "a.mp3", BothTags(Encoded(text, "CP1251")));
  const auto shown = [&](const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {"show"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(folder / "a.mp3");
    const test::TRunResult run = test::RunCli(arguments);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '\n'), 1);
    return run.Out;
  };
  // The slices rest on the order of the keys: what stands before "v2" belongs to the ID3v1 tag,
  // what stands between "v2" and "file_name" to the ID3v2 tag. Without them a title found in the
  // wrong tag would pass.
  const auto v1 = [](const std::string& out) { return out.substr(0, out.find("\"v2\":")); };
  const auto v2 = [](const std::string& out) {
    return out.substr(out.find("\"v2\":"), out.find("\"file_name\":") - out.find("\"v2\":"));
  };
  const auto title = [](const char* value) { return std::string("\"title\":\"") + value + "\""; };
  const std::string v1Page = shown({"--codepage", "cp1251"});
  EXPECT_NE(v1(v1Page).find(title(text)), std::string::npos) << v1Page;
  EXPECT_NE(v2(v1Page).find(title(asLatin1)), std::string::npos) << v1Page;
  const std::string v2Page = shown({"--v2-codepage", "cp1251"});
  EXPECT_NE(v1(v2Page).find(title(asLatin1)), std::string::npos) << v2Page;
  EXPECT_NE(v2(v2Page).find(title(text)), std::string::npos) << v2Page;
  // The bracket right after "title" matters: no other field may be listed as read in the code
  // page.
  EXPECT_NE(v2(v2Page).find("\"read_in_codepage\":[\"title\"]"), std::string::npos) << v2Page;
}

TEST(CliCodePage, ScanReadsTheListedTagInItsCodePage) {
  TTempFolder folder;
  const char* text = "\u041F\u0440\u0438\u0432\u0435\u0442";
  WriteFileBytes(folder / "a.mp3", BothTags(Encoded(text, "CP1251")));
  // The artist is a literal of its own because a hex escape takes every hex digit after it:
  // "\x01Band" would read 1Ba as the number. The same goes for the 0 after \x05.
  const std::string asRead = folder / "a.mp3" + "\x01" + "Band\x02" + text + "\x03\x04\x05" + "0\n";
  const std::string asLatin1 = folder / "a.mp3" +
                               "\x01"
                               "Band\x02\u00CF\u00F0\u00E8\u00E2\u00E5\u00F2\x03\x04\x05"
                               "0\n";
  // The list line comes from the ID3v2 tag, which only --v2-codepage reads otherwise.
  EXPECT_EQ(test::RunCli({"scan", folder.Path(), "--v2-codepage=Windows-1251"}).Out, asRead);
  // --codepage names the page of the other tag, so the line is the same as with no option at all.
  EXPECT_EQ(test::RunCli({"scan", folder.Path(), "--codepage=Windows-1251"}).Out, asLatin1);
  EXPECT_EQ(test::RunCli({"scan", folder.Path()}).Out, asLatin1);
}

TEST(CliCodePage, MoveReadsTheListedFilesAgainInTheNamedCodePage) {
  TTempFolder folder;
  const std::string artist = "\u041C\u0438\u0440";
  WriteFileBytes(folder / "a.mp3", test::Audio(256) + TrailerOf("Song", Encoded(artist, "CP1251")));
  TMP3File track;
  // No code page is named here, so the list line holds the artist as Latin-1: the bytes CC E8 F0
  // become U+00CC U+00E8 U+00F0.
  track.LoadListFields(folder / "a.mp3");
  ASSERT_FALSE(SaveListFile(folder / "LIST.LIST", {EncodeListLine(folder / "a.mp3", track)}));
  // With --min 1 the artist's single file is enough for a folder of its own, and --dry-run leaves
  // the file in place for the second run.
  const std::vector<std::string> plan = {"move", "--root", folder / "root",      "--min",
                                         "1",    "--list", folder / "LIST.LIST", "--dry-run"};
  std::filesystem::create_directory(folder / "root");
  const test::TRunResult asListed = test::RunCli(plan);
  EXPECT_EQ(asListed.ExitCode, 0) << asListed.Err;
  EXPECT_NE(asListed.Out.find(folder / "root/\u00CC\u00E8\u00F0/"), std::string::npos)
      << asListed.Out;
  std::vector<std::string> withCodePage = plan;
  // The list line still holds the Latin-1 reading, so the right folder can only come from the
  // file's own tag, read again.
  withCodePage.insert(withCodePage.end(), {"--codepage", "Windows-1251"});
  const test::TRunResult reread = test::RunCli(withCodePage);
  EXPECT_EQ(reread.ExitCode, 0) << reread.Err;
  EXPECT_NE(reread.Out.find(folder / "root/" + artist + "/"), std::string::npos) << reread.Out;
}

TEST(CliCodePage, AnUnknownNameIsAUsageError) {
  TTempFolder folder;
  WriteFileBytes(folder / "a.mp3", test::TaggedFile());
  // The fourth row ends in the option with its value left out; the others give a name no code page
  // goes by. Each row has at least three words, which the message below needs for arguments[2].
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"show", "--codepage", "klingon", folder / "a.mp3"},
        std::vector<std::string>{"scan", folder.Path(), "--codepage=utf-9"},
        std::vector<std::string>{"move", "--root", folder.Path(), "--codepage", "x"},
        std::vector<std::string>{"show", folder / "a.mp3", "--codepage"},
        std::vector<std::string>{"show", "--v2-codepage", "klingon", folder / "a.mp3"},
        std::vector<std::string>{"save", folder / "a.mp3", "--artist", "A", "--title", "T",
                                 "--v2-codepage", "x"},
        std::vector<std::string>{"scan", folder.Path(), "--v2-codepage=utf-9"}}) {
    const test::TRunResult run = test::RunCli(arguments);
    EXPECT_EQ(run.ExitCode, 2) << arguments[2];
    EXPECT_EQ(run.Out, "");
    // "codepage" is part of both option names, so one check serves all the rows.
    EXPECT_NE(run.Err.find("codepage"), std::string::npos) << run.Err;
  }
}

}  // namespace
}  // namespace sorrelwright
