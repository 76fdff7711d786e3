/*
 * Follows a track list through its text form: a track model is encoded into one line with the
 * separators 0x01 to 0x05, a line is decoded into an item, lines are joined into a text and split
 * again, and a list is saved and loaded. Joining and saving drop lines that would not read back as
 * they were, so the rules for a writable line are checked both alone and through those two. Seeded
 * random lines and texts are compared with plainer statements of the same rules. The file tests
 * each work in a temporary folder of their own.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "fault_scope.h"
#include "fixtures.h"
#include "library/list_line.h"
#include "platform/faults.h"
#include "rewrite_checks.h"

namespace sorrelwright {
namespace {

using test::ReadFileBytes;
using test::TTempFolder;
using test::WriteFileBytes;
using Lines = std::vector<std::string>;

// A model as Load leaves it for a file with an ID3v2 tag, and a full ID3v1 tag besides.
TMP3File WithBothTags() {
  // The sources give different values for the fields they share, so an expected line shows which
  // one was used: track 7 is from ID3v2, 3 from ID3v1 and 5 from the file name. Clearing a HasTag
  // flag in the returned copy moves a test on to the next source.
  TMP3File track;
  track.V2Tag.HasTag = true;
  track.V2Tag.Artist = "Kestrel";
  track.V2Tag.Title = "Low Tide";
  track.V2Tag.Album = "Shoreline";
  track.V2Tag.Genre = "Pop";
  track.V2Tag.Track = 7;
  track.V1Tag.HasTag = true;
  track.V1Tag.Artist = "V1 Artist";
  track.V1Tag.Title = "V1 Title";
  track.V1Tag.Album = "V1 Album";
  track.V1Tag.Genre = 17;
  track.V1Tag.Track = 3;
  track.FileInfo.Artist = "Name Artist";
  track.FileInfo.Title = "Name Title";
  track.FileInfo.Track = 5;
  track.FileInfo.HasFileInfo = true;
  return track;
}

TEST(EncodeListLine, TakesEveryFieldFromThePresentVersion2Tag) {
  const std::string line = EncodeListLine("/music/a.mp3", WithBothTags());
  // The literal is cut after \x05 because a hex escape takes in every hex digit that follows:
  // "\x057" would be the single byte 0x57, a 'W'. The other cut literals here have the same
  // reason, with digits or the letters A to F.
  EXPECT_EQ(line,
            "/music/a.mp3\x01Kestrel\x02Low Tide\x03Shoreline\x04Pop\x05"
            "7");
  // The line holds the track as a plain "7"; the leading zero is added on decoding only.
  EXPECT_EQ(DecodeListLine(line).Track, "07");
}

TEST(EncodeListLine, EmptyVersion2FieldsAreNotFilledFromVersion1) {
  TMP3File track = WithBothTags();
  // HasTag stays true, so the tag is still the source although it has nothing to give: the choice
  // goes by the presence of the tag, not field by field. A track of 0 is written as "0", not left
  // empty.
  track.V2Tag.Artist = track.V2Tag.Title = track.V2Tag.Album = track.V2Tag.Genre = "";
  track.V2Tag.Track = 0;
  EXPECT_EQ(EncodeListLine("/m/b.mp3", track),
            "/m/b.mp3\x01\x02\x03\x04\x05"
            "0");
}

TEST(EncodeListLine, WithoutVersion2TakesVersion1AndItsGenreName) {
  TMP3File track = WithBothTags();
  track.V2Tag.HasTag = false;
  // The genre is a number in this tag and goes into the line as its name, here "Rock" for 17. A
  // number without a name, such as 255 below, leaves the field empty, while track 0 is again
  // written as "0".
  EXPECT_EQ(EncodeListLine("/m/c.mp3", track), "/m/c.mp3\x01V1 Artist\x02V1 Title\x03V1 Album\x04" +
                                                   track.V1Tag.GenreText() +
                                                   "\x05"
                                                   "3");
  EXPECT_EQ(track.V1Tag.GenreText(), "Rock");
  track.V1Tag.Genre = 255;  // no name
  track.V1Tag.Track = 0;
  EXPECT_EQ(EncodeListLine("/m/c.mp3", track),
            "/m/c.mp3\x01V1 Artist\x02V1 Title\x03V1 Album\x04\x05"
            "0");
}

TEST(EncodeListLine, WithoutTagsTakesTheFileNameButNoGenreOrTrack) {
  TMP3File track = WithBothTags();
  track.V2Tag.HasTag = false;
  track.V1Tag.HasTag = false;
  // The model has track 5 from the file name, yet the line ends right after 0x05. All five
  // separators are written even for an empty model, so the line still splits into its six fields.
  EXPECT_EQ(EncodeListLine("/m/d.mp3", track), "/m/d.mp3\x01Name Artist\x02Name Title\x03\x04\x05");
  EXPECT_EQ(EncodeListLine("/m/e.mp3", TMP3File()), "/m/e.mp3\x01\x02\x03\x04\x05");
}

TEST(EncodeListLine, BlanksControlCharactersInFieldsButNotInThePath) {
  TMP3File track = WithBothTags();
  // The length 9 is needed because the text holds a zero byte, where a plain literal would end.
  // Each control byte becomes one blank, so CR LF gives two and the length stays 9; the bytes of
  // the UTF-8 letter in the artist are above 127 and stay.
  track.V2Tag.Title = std::string("a\tb\r\nc\0d\x01", 9);
  track.V2Tag.Artist = "\x05K\xC3\xA9";
  track.V2Tag.Track = 255;
  // The path has to name the same file when read back, so its tab is kept where a tab in the title
  // is blanked.
  const std::string path = "/m/odd\tname.mp3";
  EXPECT_EQ(EncodeListLine(path, track), path +
                                             "\x01 K\xC3\xA9\x02"
                                             "a b  c d \x03Shoreline\x04Pop\x05"
                                             "255");
}

struct TDecodeCase {
  std::string Line;
  TListItem Expected;
};

class DecodeListLineCases : public testing::TestWithParam<TDecodeCase> {};

// GetParam gives one row of the table below; fields are compared one by one, so a failure names
// the field that went wrong.
TEST_P(DecodeListLineCases, SplitsAtTheSeparatorsInOrder) {
  const TListItem item = DecodeListLine(GetParam().Line);
  const TListItem& expected = GetParam().Expected;
  EXPECT_EQ(item.FileName, expected.FileName);
  EXPECT_EQ(item.Artist, expected.Artist);
  EXPECT_EQ(item.Title, expected.Title);
  EXPECT_EQ(item.Album, expected.Album);
  EXPECT_EQ(item.Genre, expected.Genre);
  EXPECT_EQ(item.Track, expected.Track);
}

// Each separator ends one field and the track takes what is left, so a line without separators is
// all track and has an empty path. In "p 0x02 x 0x01 y 0x03 z" the 0x01 cuts off "p 0x02 x", no
// 0x02 is left for the artist, 0x03 gives the title "y" and "z" ends up as the track. Tracks with
// the value 1 to 9 get two digits, also after leading zeros, a plus sign or a blank and a dollar
// sign; "0", "-7" and "7 " with its trailing blank stay as stored.
INSTANTIATE_TEST_SUITE_P(
    Corners, DecodeListLineCases,
    testing::Values(TDecodeCase{"/a.mp3\x01"
                                "A\x02T\x03L\x04G\x05"
                                "12",
                                {"/a.mp3", "A", "T", "L", "G", "12"}},
                    TDecodeCase{"/a.mp3", {"", "", "", "", "", "/a.mp3"}},  // the path alone
                    TDecodeCase{"/a.mp3\x01rest", {"/a.mp3", "", "", "", "", "rest"}},  // only 0x01
                    TDecodeCase{"", {"", "", "", "", "", ""}},
                    TDecodeCase{"p\x01\x02\x03\x04\x05", {"p", "", "", "", "", ""}},
                    TDecodeCase{"p\x01\x02\x03\x04\x05"
                                "0",
                                {"p", "", "", "", "", "0"}},
                    TDecodeCase{"p\x01\x02\x03\x04\x05"
                                "1",
                                {"p", "", "", "", "", "01"}},
                    TDecodeCase{"p\x01\x02\x03\x04\x05"
                                "9",
                                {"p", "", "", "", "", "09"}},
                    TDecodeCase{"p\x01\x02\x03\x04\x05"
                                "10",
                                {"p", "", "", "", "", "10"}},
                    TDecodeCase{"p\x01\x02\x03\x04\x05"
                                "255",
                                {"p", "", "", "", "", "255"}},
                    TDecodeCase{"p\x01\x02\x03\x04\x05"
                                "007",
                                {"p", "", "", "", "", "07"}},
                    TDecodeCase{"p\x01\x02\x03\x04\x05+7", {"p", "", "", "", "", "07"}},
                    TDecodeCase{"p\x01\x02\x03\x04\x05 $9", {"p", "", "", "", "", "09"}},
                    TDecodeCase{"p\x01\x02\x03\x04\x05"
                                "7 ",
                                {"p", "", "", "", "", "7 "}},
                    TDecodeCase{"p\x01\x02\x03\x04\x05-7", {"p", "", "", "", "", "-7"}},
                    // Separators out of order: each is searched in what the previous one left.
                    TDecodeCase{"p\x02x\x01y\x03z", {"p\x02x", "", "y", "", "", "z"}},
                    TDecodeCase{"p\x01"
                                "a\x03"
                                "b\x02"
                                "c",
                                {"p",
                                 "a\x03"
                                 "b",
                                 "", "", "", "c"}},
                    TDecodeCase{"p\x01\x02\x03\x04"
                                "G\x05"
                                "x\x05"
                                "4",
                                {"p", "", "", "", "G",
                                 "x\x05"
                                 "4"}}));

TEST(DecodeListLine, FillsTheCallersItemWholly) {
  // Every field starts out filled, so one that decoding skipped would still read "old"; a caller
  // can reuse one item for many lines.
  TListItem item{"old", "old", "old", "old", "old", "old"};
  DecodeListLine("p", item);
  EXPECT_EQ(item.FileName, "");
  EXPECT_EQ(item.Genre, "");
  EXPECT_EQ(item.Track, "p");
}

TEST(JoinListLines, EndsEveryLineWithCrLf) {
  // An empty line is a line and gets its own break, while an empty list gives an empty text. That
  // keeps the two apart when the text is split again.
  EXPECT_EQ(JoinListLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
  EXPECT_EQ(JoinListLines({}), "");
}

// Read back, "/m/a\nb.mp3" would give the pieces "/m/a" and "b.mp3...", a relative path that
// could name another file; such a line never goes into a text of lines.
TEST(JoinListLines, LeavesOutLinesWithALineBreak) {
  const Lines lines = {
      "/m/x.mp3\x01"
      "A\x02T\x03\x04\x05"
      "1",
      "/m/a\nb.mp3\x01"
      "A\x02T\x03\x04\x05",
      "/m/c\rd.mp3", "/m/y.mp3"};
  EXPECT_FALSE(FitsOneTextLine(lines[1]));
  EXPECT_FALSE(FitsOneTextLine(lines[2]));
  EXPECT_TRUE(FitsOneTextLine(lines[0]));
  // Only the first and last line come back. Dropping the bad ones whole is what keeps the count
  // right: written out, each of them would have been split into two.
  EXPECT_EQ(SplitListText(JoinListLines(lines)), (Lines{lines[0], lines[3]}));
}

// Which lines may be written out: the separators 0x01 to 0x05 once each and in order, or none
// (a path alone), and no line break. Each other case is a path holding a separator or a break.
TEST(IsWritableListLine, AcceptsOnlyLinesWhoseSeparatorsAreInPlace) {
  const struct {
    std::string Line;
    bool Writable;
  } cases[] = {
      {"/m/a.mp3\x01"
       "A\x02T\x03L\x04G\x05"
       "7",
       true},
      {"/m/a.mp3\x01\x02\x03\x04\x05", true},
      {"/m/a.mp3", true},
      {"", true},
      {"/m/a\x01"
       "b.mp3\x01"
       "A\x02T\x03L\x04G\x05"
       "7",
       false},  // two 0x01
      {"/m/a\x03"
       "b.mp3\x01"
       "A\x02T\x03L\x04G\x05"
       "7",
       false},  // a 0x03 before 0x01
      {"/m/a\x05.mp3\x01"
       "A\x02T\x03L\x04G\x05"
       "7",
       false},
      {"/m/a\x02"
       "b.mp3",
       false},  // a path alone with a separator
      {"/m/a\x01\x02\x03\x04\x05.mp3\x01\x02\x03\x04\x05", false},
      {"/m/a.mp3\x01"
       "A\x02T",
       false},                                  // separators missing after the first
      {"/m/a.mp3\x02\x01\x03\x04\x05", false},  // out of order
      {"/m/a\rb.mp3\x01\x02\x03\x04\x05", false},
      {"/m/a\nb.mp3", false},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(IsWritableListLine(row.Line), row.Writable) << testing::PrintToString(row.Line);
    // A refused line adds nothing, not even a break, whereas the writable empty line gives "\r\n";
    // the two outcomes cannot be confused.
    EXPECT_EQ(JoinListLines({row.Line}), row.Writable ? row.Line + "\r\n" : "")
        << testing::PrintToString(row.Line);
  }
}

// The one pass of IsWritableListLine against its two rules, on seeded lines of up to 40 bytes
// (the pass takes eight at a time): mostly bytes that do not matter, then some that do.
TEST(IsWritableListLine, IsBothRulesTogether) {
  // The length 10 keeps the zero byte and the two bytes after it. Zero, 0x06 and 0x0E lie directly
  // beside the separators and CR, where a range check that is off by one would show.
  const std::string matter = std::string("\x01\x02\x03\x04\x05\r\n\0\x06\x0E", 10);
  const std::string plain = "a \xFF\x80";
  // The seed is fixed and the output of this generator is set by the standard, so a failing line
  // comes up again on the next run.
  std::mt19937 random(3);
  std::size_t writable = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string line;
    // Lengths 0 to 40 cover every remainder after whole groups of eight bytes, from empty up to
    // five full groups; the separators inserted below can make a line five bytes longer.
    const std::size_t length = random() % 41;
    for (std::size_t at = 0; at < length; ++at) {
      const std::string& bytes = random() % 4 == 0 ? matter : plain;
      line += bytes[random() % bytes.size()];
    }
    // Half of the lines get the five separators in place somewhere, so that both answers come.
    if (i % 2 == 0) line.insert(random() % (line.size() + 1), "\x01\x02\x03\x04\x05");
    const bool expected = FitsOneTextLine(line) && SeparatorsInPlace(line);
    writable += expected ? 1 : 0;
    ASSERT_EQ(IsWritableListLine(line), expected) << testing::PrintToString(line);
  }
  // Guards the test itself: if nearly all of the 20000 lines gave the same answer, a function that
  // always returned it would pass almost unnoticed.
  EXPECT_GT(writable, 1000u);
  EXPECT_LT(writable, 19000u);
}

TEST(PathFitsListLine, RefusesSeparatorsAndLineBreaksAnywhere) {
  for (const char c : {'\x01', '\x02', '\x03', '\x04', '\x05', '\r', '\n'}) {
    EXPECT_FALSE(PathFitsListLine(std::string("/m/a") + c + "b.mp3")) << int(c);
    // The character alone as the path covers the first and last position at once.
    EXPECT_FALSE(PathFitsListLine(std::string(1, c)));
  }
  // These are mostly neighbours of the refused bytes: 0x06 follows the separators, tab comes
  // before LF, 0x0b and 0x0c lie between LF and CR, and 0x0e follows CR. 0x80 and 0xff are
  // negative where char is signed.
  for (const char c : {'\x06', '\t', '\x0b', '\x0c', '\x0e', ' ', '\x7f', '\x80', '\xff'}) {
    EXPECT_TRUE(PathFitsListLine(std::string("/m/a") + c + "b.mp3")) << int(c);
  }
}

TEST(ListFile, SavingLeavesOutLinesWhosePathHoldsASeparator) {
  TTempFolder folder;
  const std::string path = folder / kListFileName;
  const std::string good =
      "/m/a.mp3\x01"
      "A\x02T\x03L\x04G\x05"
      "7";
  // The save reports success although two of the three lines are left out, so a caller that must
  // know has to test the lines beforehand.
  ASSERT_FALSE(SaveListFile(path, {"/m/notes\x01live.mp3\x01"
                                   "A\x02T\x03L\x04G\x05"
                                   "7",
                                   good, "/m/c\x04.mp3"}));
  EXPECT_EQ(ReadFileBytes(path), good + "\r\n");
}

// The list is split by memchr passes; a byte-by-byte reading of the same rules gives the same
// lines for every mixture of breaks, separators and zero bytes.
TEST(SplitListText, MatchesAByteByByteReadingOfTheRules) {
  std::uint32_t state = 12345;
  // The zero byte has to stay last: in four rounds of five the index is taken modulo 7 instead of
  // 8, which shuts out just the last entry.
  const char alphabet[] = {'a', 'b', '\r', '\n', '\x01', '\x05', ' ', '\0'};
  for (int round = 0; round < 500; ++round) {
    std::string text;
    const int length = static_cast<int>(state % 40);
    for (int i = 0; i < length; ++i) {
      state = state * 1103515245u + 12345u;
      // Zero bytes are rare, so that most texts run to their end.
      const std::size_t index = (state >> 16) % (sizeof alphabet - (round % 5 == 0 ? 0 : 1));
      text.push_back(alphabet[index]);
    }
    // This extra step keeps the rounds moving. A round of length 0 never advances the state in its
    // inner loop, so without it all later rounds would be empty too.
    state = state * 1103515245u + 12345u;
    Lines expected;
    std::string current;
    // Tells a text that ends in a break from one with an unfinished last line: "a\n" is one line,
    // "a\nb" is two.
    bool open = false;
    for (std::size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
      if (text[i] == '\r' || text[i] == '\n') {
        expected.push_back(current);
        current.clear();
        open = false;
        // Steps over the LF of a CR LF pair so that it counts once; LF followed by CR is not
        // joined and gives an empty line between them.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      } else {
        current.push_back(text[i]);
        open = true;
      }
    }
    if (open) expected.push_back(current);
    EXPECT_EQ(SplitListText(text), expected) << testing::PrintToString(text);
  }
}

struct TSplitCase {
  std::string Text;
  Lines Expected;
};

class SplitListTextCases : public testing::TestWithParam<TSplitCase> {};

TEST_P(SplitListTextCases, TakesCrLfCrAndLfAsOneBreakEach) {
  EXPECT_EQ(SplitListText(GetParam().Text), GetParam().Expected);
}

// A break ends a line rather than parting two, so "\r\n" is one empty line and the empty text is
// none. A zero byte ends the text: of the nine bytes "a CR LF b 0 c CR LF d" the lines "a" and "b"
// remain, "b" although no break follows it.
INSTANTIATE_TEST_SUITE_P(
    LineEnds, SplitListTextCases,
    testing::Values(TSplitCase{"a\r\nb\r\n", {"a", "b"}}, TSplitCase{"a\nb\n", {"a", "b"}},
                    TSplitCase{"a\rb\r", {"a", "b"}}, TSplitCase{"a\r\nb", {"a", "b"}},
                    TSplitCase{"a\n\rb", {"a", "", "b"}},  // LF then CR: two breaks
                    TSplitCase{"a\r\n\r\nb\r\n", {"a", "", "b"}}, TSplitCase{"\r\n", {""}},
                    TSplitCase{"\n\n", {"", ""}}, TSplitCase{"", {}},
                    TSplitCase{"a\r\n\r\n", {"a", ""}},
                    TSplitCase{std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},
                    TSplitCase{std::string("\0a", 2), {}},
                    TSplitCase{"x\x01y\x05"
                               "1\r\n",
                               {"x\x01y\x05"
                                "1"}}));

TEST(ListFile, RoundTripsLinesAndWritesCrLf) {
  TTempFolder folder;
  const std::string path = folder / kListFileName;
  const Lines lines = {
      "/m/a.mp3\x01"
      "A\x02T\x03L\x04G\x05"
      "7",
      "", "/m/b.mp3", "/m/\xC3\xA9.mp3"};
  ASSERT_FALSE(SaveListFile(path, lines));
  EXPECT_EQ(ReadFileBytes(path),
            "/m/a.mp3\x01"
            "A\x02T\x03L\x04G\x05"
            "7\r\n\r\n/m/b.mp3\r\n/m/\xC3\xA9.mp3\r\n");
  // Loading replaces what the caller's vector held, so "stale" must be gone afterwards.
  Lines loaded = {"stale"};
  ASSERT_FALSE(LoadListFile(path, loaded));
  EXPECT_EQ(loaded, lines);
}

TEST(ListFile, SavingReplacesTheWholeContentAndLeavesNoTemporaryFile) {
  TTempFolder folder;
  const std::string path = folder / kListFileName;
  // The old content is much longer than the new, so writing over it in place without cutting the
  // file would leave a tail of x.
  WriteFileBytes(path, std::string(10000, 'x'));
  ASSERT_FALSE(SaveListFile(path, {"one"}));
  EXPECT_EQ(ReadFileBytes(path), "one\r\n");
  EXPECT_EQ(test::EntriesIn(folder.Path()).size(), 1u);
}

TEST(ListFile, AFailedSaveKeepsThePreviousList) {
  TTempFolder folder;
  const std::string path = folder / kListFileName;
  ASSERT_FALSE(SaveListFile(path, {"old"}));
  for (auto operation :
       {platform::TOperation::CreateUnnamed, platform::TOperation::Write,
        platform::TOperation::Sync, platform::TOperation::Link, platform::TOperation::Rename}) {
    test::TFaultScope faults;
    // The first call of the chosen kind fails as if the disk were full. Whichever step that is,
    // the caller must get an error, the old list must keep its bytes, and the single entry in the
    // folder shows that no half-made file stays behind.
    faults.FailNthCall(operation, 1, ENOSPC);
    EXPECT_TRUE(SaveListFile(path, {"new", "lines"})) << static_cast<int>(operation);
    faults.Clear();
    EXPECT_EQ(ReadFileBytes(path), "old\r\n");
    EXPECT_EQ(test::EntriesIn(folder.Path()).size(), 1u) << static_cast<int>(operation);
  }
}

TEST(ListFile, ForeignLineEndsLoadTheSameLines) {
  TTempFolder folder;
  const Lines expected = {
      "/m/a.mp3\x01"
      "A\x02\x03\x04\x05",
      "", "/m/b.mp3"};
  for (const char* ending : {"\r\n", "\n", "\r"}) {
    const std::string path = folder / "list";
    // The middle line is empty, so each ending occurs twice in a row there; two LF or two CR must
    // count as two breaks.
    WriteFileBytes(path, expected[0] + ending + expected[1] + ending + expected[2] + ending);
    Lines loaded;
    ASSERT_FALSE(LoadListFile(path, loaded));
    EXPECT_EQ(loaded, expected);
  }
}

TEST(ListFile, LoadingReportsAMissingFileWithNoLines) {
  TTempFolder folder;
  Lines loaded = {"stale"};
  EXPECT_EQ(LoadListFile(folder / kListFileName, loaded), std::errc::no_such_file_or_directory);
  // The lines are cleared on failure as well, so a caller that ignores the error sees an empty
  // list and not the former one.
  EXPECT_TRUE(loaded.empty());
  EXPECT_EQ(LoadListFile(folder.Path(), loaded), std::errc::is_a_directory);
}

TEST(ListFile, LoadsBinaryGarbageAndMegabyteLines) {
  TTempFolder folder;
  const std::string path = folder / kListFileName;
  // Three mebibytes without a break. The bytes set in the loop run from 0x80 to 0xE3, so none of
  // them is a break or a zero that would cut the line.
  std::string longLine(3 << 20, 'a');
  for (std::size_t i = 0; i < longLine.size(); i += 4099)
    longLine[i] = static_cast<char>(0x80 + i % 100);
  std::string garbage;
  // The byte of value v lands at index v - 1, so LF is at 9 and CR at 12. That gives the pieces 0
  // to 8, 10 to 11 and 13 to the end used in the expected lines.
  for (int i = 1; i < 256; ++i) garbage.push_back(static_cast<char>(i));
  WriteFileBytes(path, longLine + "\r\n" + garbage + std::string(1, '\0') + "after the end");
  Lines loaded;
  ASSERT_FALSE(LoadListFile(path, loaded));
  // The garbage holds a LF (10) and a CR (13): three lines from it, the zero byte ends the text.
  const Lines expected = {longLine, garbage.substr(0, 9), garbage.substr(10, 2),
                          garbage.substr(13)};
  EXPECT_EQ(loaded, expected);
}

}  // namespace
}  // namespace sorrelwright
