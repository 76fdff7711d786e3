// The code page option of sorrelwright-cli: show, scan and move read the tag texts in the code
// page named, and a name no code page goes by is a usage error.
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

TEST(CliCodePage, ShowAndScanReadTheTagsInTheNamedCodePage) {
  TTempFolder folder;
  const char* text = "\u041F\u0440\u0438\u0432\u0435\u0442";
  WriteFileBytes(folder / "a.mp3", BothTags(Encoded(text, "CP1251")));
  const std::string expected = std::string("\"title\":\"") + text + "\"";
  const test::TRunResult shown = test::RunCli({"show", "--codepage", "cp1251", folder / "a.mp3"});
  EXPECT_EQ(shown.ExitCode, 0) << shown.Err;
  EXPECT_EQ(std::count(shown.Out.begin(), shown.Out.end(), '\n'), 1);
  // Both the ID3v1 and the ID3v2 title.
  const std::size_t first = shown.Out.find(expected);
  ASSERT_NE(first, std::string::npos) << shown.Out;
  EXPECT_NE(shown.Out.find(expected, first + 1), std::string::npos) << shown.Out;
  const test::TRunResult scanned = test::RunCli({"scan", folder.Path(), "--codepage=Windows-1251"});
  EXPECT_EQ(scanned.ExitCode, 0) << scanned.Err;
  EXPECT_EQ(scanned.Out, folder / "a.mp3" + "\x01" + "Band\x02" + text + "\x03\x04\x05" + "0\n");
  // Without the option: Windows-1252.
  EXPECT_EQ(test::RunCli({"scan", folder.Path()}).Out,
            folder / "a.mp3" +
                "\x01"
                "Band\x02\u00CF\u00F0\u00E8\u00E2\u00E5\u00F2\x03\x04\x05"
                "0\n");
}

TEST(CliCodePage, MoveReadsTheListedFilesAgainInTheNamedCodePage) {
  TTempFolder folder;
  const std::string artist = "\u041C\u0438\u0440";
  WriteFileBytes(folder / "a.mp3", test::Audio(256) + TrailerOf("Song", Encoded(artist, "CP1251")));
  TMP3File track;
  track.LoadListFields(folder / "a.mp3");
  ASSERT_FALSE(SaveListFile(folder / "LIST.LIST", {EncodeListLine(folder / "a.mp3", track)}));
  const std::vector<std::string> plan = {"move", "--root", folder / "root",      "--min",
                                         "1",    "--list", folder / "LIST.LIST", "--dry-run"};
  std::filesystem::create_directory(folder / "root");
  const test::TRunResult asListed = test::RunCli(plan);
  EXPECT_EQ(asListed.ExitCode, 0) << asListed.Err;
  EXPECT_NE(asListed.Out.find(folder / "root/\u00CC\u00E8\u00F0/"), std::string::npos)
      << asListed.Out;
  std::vector<std::string> withCodePage = plan;
  withCodePage.insert(withCodePage.end(), {"--codepage", "Windows-1251"});
  const test::TRunResult reread = test::RunCli(withCodePage);
  EXPECT_EQ(reread.ExitCode, 0) << reread.Err;
  EXPECT_NE(reread.Out.find(folder / "root/" + artist + "/"), std::string::npos) << reread.Out;
}

TEST(CliCodePage, AnUnknownNameIsAUsageError) {
  TTempFolder folder;
  WriteFileBytes(folder / "a.mp3", test::TaggedFile());
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"show", "--codepage", "klingon", folder / "a.mp3"},
        std::vector<std::string>{"scan", folder.Path(), "--codepage=utf-9"},
        std::vector<std::string>{"move", "--root", folder.Path(), "--codepage", "x"},
        std::vector<std::string>{"show", folder / "a.mp3", "--codepage"}}) {
    const test::TRunResult run = test::RunCli(arguments);
    EXPECT_EQ(run.ExitCode, 2) << arguments[2];
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find("codepage"), std::string::npos) << run.Err;
  }
}

}  // namespace
}  // namespace sorrelwright
