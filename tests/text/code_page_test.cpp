// Code pages of the single-byte tag texts: one file per code page with a known text, read
// through Load and the list line and saved; the names the code pages go by; the guess.
#include "text/code_page.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "code_page_files.h"
#include "fixtures.h"
#include "library/list_line.h"
#include "library/list_reread.h"
#include "library/save_track.h"
#include "library/track.h"

namespace sorrelwright {
namespace {

using test::BothTags;
using test::Encoded;
using test::Frame23;
using test::Latin1Text;
using test::Tag;
using test::TrailerOf;
using test::TTempFolder;
using test::WriteFileBytes;

// Encodes known texts into single-byte and double-byte code pages with iconv, puts the bytes into
// tags and checks that the library reads them back as the same text. Separate choices for the
// ID3v1 and the ID3v2 tag are tried one at a time, so that each test also shows the other tag
// still read in the default. The same table then goes through the list line and through a save.
// The remaining tests cover finding a code page by name, bytes without a meaning, and the
// suggestion made when a text looks wrong in the chosen code page.
struct TCodePageCase {
  const char* Name;   // as the user gives it
  const char* Iconv;  // to build the bytes
  const char* Text;
};

// The Windows-1252 and ISO-8859-1 rows hold texts whose bytes read the same in the default code
// page. They are the cases where choosing a code page must change nothing.
constexpr TCodePageCase kCodePageCases[] = {
    {"Windows-1252", "CP1252", "Caf\u00E9 cr\u00E8me \u20AC"},
    {"Windows-1250", "CP1250", "\u0141\u00F3d\u017A Dvo\u0159\u00E1k"},
    {"Windows-1251", "CP1251", "\u041F\u0440\u0438\u0432\u0435\u0442 \u043C\u0438\u0440"},
    {"Windows-1253", "CP1253", "\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1"},
    {"Windows-1254", "CP1254", "\u015Eark\u0131 G\u00FCzel"},
    {"Windows-1257", "CP1257", "\u0122it\u0101ra \u0161eit"},
    {"ISO-8859-1", "ISO-8859-1", "Fa\u00E7ade \u00DCber"},
    {"KOI8-R", "KOI8-R", "\u041F\u0440\u0438\u0432\u0435\u0442 \u043C\u0438\u0440"},
    {"Shift_JIS", "SHIFT_JIS", "\u65E5\u672C\u8A9E\u306E\u3046\u305F"},
    {"GBK", "GBK", "\u4F60\u597D\u4E16\u754C"},
    {"Big5", "BIG5", "\u81FA\u7063\u97F3\u6A02"},
    {"EUC-KR", "EUC-KR", "\uC548\uB155\uD558\uC138\uC694"},
};

// Throws with the name when it is not found, so a mistake in a table fails the test instead of
// dereferencing an empty optional.
TCodePage Named(const char* name) {
  const std::optional<TCodePage> codePage = TCodePage::Find(name);
  if (!codePage) throw std::runtime_error(name);
  return *codePage;
}

// The code page chosen for ID3v1 texts reads those alone: the ID3v2 tag's Latin-1 texts stay
// Latin-1 (read as Windows-1252, which holds it).
TEST(CodePages, TheID3v1CodePageReadsTheID3v1TagAlone) {
  for (const TCodePageCase& row : kCodePageCases) {
    TTempFolder folder;
    const std::string bytes = Encoded(row.Text, row.Iconv);
    WriteFileBytes(folder / "a.mp3", BothTags(bytes));
    TMP3File track;
    // Chosen before Load, because the texts are decoded while the file is read.
    track.CodePage = Named(row.Name);
    track.Load(folder / "a.mp3");
    EXPECT_EQ(track.V1Tag.Title, row.Text) << row.Name;
    // The same bytes sit in both titles, so the ID3v2 title must be what the default code page
    // makes of them.
    EXPECT_EQ(track.V2Tag.Title, TCodePage().Decode(bytes)) << row.Name;
    // Zero means that no field is marked as changed by a code page.
    EXPECT_EQ(track.V2Tag.CodePageFields, 0) << row.Name;
  }
}

// The second choice reads the ID3v2 tag's single-byte texts alone, and marks each field it made
// other than Latin-1 would have.
TEST(CodePages, TheID3v2CodePageReadsTheID3v2TagAloneAndMarksWhatItChanged) {
  for (const TCodePageCase& row : kCodePageCases) {
    TTempFolder folder;
    const std::string bytes = Encoded(row.Text, row.Iconv);
    WriteFileBytes(folder / "a.mp3", BothTags(bytes));
    TMP3File track;
    track.V2CodePage = Named(row.Name);
    track.Load(folder / "a.mp3");
    EXPECT_EQ(track.V2Tag.Title, row.Text) << row.Name;
    EXPECT_EQ(track.V1Tag.Title, TCodePage().Decode(bytes)) << row.Name;
    // A mark is due only where the two readings differ: for the Windows-1252 and ISO-8859-1 rows
    // the title stays unmarked although a code page was chosen.
    EXPECT_EQ(track.V2Tag.ReadThroughCodePage(TV2Field::Title),
              row.Text != TCodePage().Decode(bytes))
        << row.Name;
    EXPECT_FALSE(track.V2Tag.ReadThroughCodePage(TV2Field::Artist)) << row.Name;  // "Band"
  }
}

TEST(CodePages, TheListLineReadsEachTagInItsOwnCodePage) {
  for (const TCodePageCase& row : kCodePageCases) {
    TTempFolder folder;
    const std::string bytes = Encoded(row.Text, row.Iconv);
    WriteFileBytes(folder / "v2.mp3", BothTags(bytes));
    // This file has no ID3v2 tag, so its title in the list can come only from the trailer.
    WriteFileBytes(folder / "v1.mp3", test::Audio(256) + TrailerOf(bytes, ""));
    for (const bool second : {false, true}) {
      TMP3File track;
      (second ? track.V2CodePage : track.CodePage) = Named(row.Name);
      // The choice under test decides the file: the ID3v2 code page goes with the file that has
      // both tags, the ID3v1 code page with the one that has a trailer alone.
      const char* name = second ? "v2.mp3" : "v1.mp3";
      track.LoadListFields(folder / name);
      // Encoding and decoding the line shows that the text also survives the form in which the
      // list keeps it.
      EXPECT_EQ(DecodeListLine(EncodeListLine(folder / name, track)).Title, row.Text)
          << row.Name << " " << name;
    }
  }
}

// Texts that say their encoding (UTF-16, UTF-8) are never read through a code page.
TEST(CodePages, TheID3v2CodePageLeavesUnicodeTextsAlone) {
  TTempFolder folder;
  // Encoding byte 1, the little-endian byte order mark, U+00E9 and a two-byte terminator. The E9
  // inside would turn into a Cyrillic letter if the code page were applied.
  const std::string utf16 = test::Bytes({1, 0xFF, 0xFE, 0xE9, 0x00, 0, 0});
  WriteFileBytes(
      folder / "a.mp3",
      Tag(3, Frame23("TIT2", utf16) + Frame23("TPE1", "\x03\xC3\xA9")) + test::Audio(64));
  TMP3File track;
  track.V2CodePage = Named("Windows-1251");
  track.Load(folder / "a.mp3");
  EXPECT_EQ(track.V2Tag.Title, "\u00E9");
  EXPECT_EQ(track.V2Tag.Artist, "\u00E9");
  EXPECT_EQ(track.V2Tag.CodePageFields, 0);
}

TEST(RereadListLines, BuildsEachLineAgainInTheNewCodePage) {
  TTempFolder folder;
  const std::string russian = "\u041F\u0440\u0438\u0432\u0435\u0442";
  WriteFileBytes(folder / "v1.mp3", test::Audio(256) + TrailerOf(Encoded(russian, "CP1251"), "A"));
  WriteFileBytes(folder / "gone.mp3", test::Audio(256));
  TMP3File track;
  track.LoadListFields(folder / "v1.mp3");
  const std::string asFound = EncodeListLine(folder / "v1.mp3", track);
  // The second line is put together by hand with the separators of a real one; the third has none
  // and so names no file.
  std::vector<std::string> lines = {asFound, folder / "gone.mp3" + "\x01X\x02Y\x03\x04\x05",
                                    "no separators at all"};
  // A copy of the lines as they were, since the call below changes the vector in place.
  std::vector<std::string> expected = lines;
  // Removed only now, so the line names a file that existed when the list was made.
  std::filesystem::remove(folder / "gone.mp3");
  RereadListLines(lines, Named("Windows-1251"));
  EXPECT_EQ(DecodeListLine(lines[0]).Title, russian);
  EXPECT_EQ(DecodeListLine(lines[0]).Artist, "A");
  EXPECT_EQ(lines[1], expected[1]);  // its file is gone: the line stays
  EXPECT_EQ(lines[2], expected[2]);
  // Each reread starts from the file and not from the line's present text, so going back to the
  // default restores the first line exactly.
  RereadListLines(lines, TCodePage());
  EXPECT_EQ(lines[0], asFound);
}

TEST(CodePages, ASaveWritesTheTextAsRead) {
  for (const TCodePageCase& row : kCodePageCases) {
    SCOPED_TRACE(row.Name);
    TTempFolder folder;
    WriteFileBytes(folder / "a.mp3",
                   test::Audio(256) + TrailerOf(Encoded(row.Text, row.Iconv), "Band"));
    TMP3File track;
    track.CodePage = Named(row.Name);
    track.Load(folder / "a.mp3");
    // The copy of the ID3v1 fields into the ID3v2 boxes, then Save.
    TSaveRequest request;
    request.Path = folder / "a.mp3";
    request.NamingPattern = std::string(kDefaultNamingFormat);
    request.Fields.Title = track.V1Tag.Title;
    request.Fields.Artist = track.V1Tag.Artist;
    const TSaveResult result = SaveTrack(request, track);
    ASSERT_TRUE(result.Saved) << row.Name;
    // The default pattern gives artist, two-digit track and title: the first row becomes "Band -
    // 00 - Café crème €.mp3", with 00 for the track that was never set.
    EXPECT_EQ(result.Path, folder / ("Band - 00 - " + std::string(row.Text) + ".mp3")) << row.Name;
    TMP3File saved;  // read back in the default code page: the tag holds Unicode or Latin-1
    saved.Load(result.Path);
    EXPECT_EQ(saved.V2Tag.Title, row.Text) << row.Name;
  }
}

TEST(CodePages, TheDefaultIsWindows1252WithItsUndefinedBytesAsLatin1) {
  const TCodePage standard;
  EXPECT_TRUE(standard.IsDefault());
  EXPECT_STREQ(standard.Name(), "Windows-1252");
  // 0x80 is the euro sign in Windows-1252 and 0xE9 the same letter as in Latin-1. 0x81 has no
  // meaning there and becomes U+0081 instead of a replacement character.
  EXPECT_EQ(standard.Decode("\x80\x81\xE9"), "\u20AC\u0081\u00E9");
}

TEST(CodePages, AreFoundByNameIconvNameOrAliasInAnyCase) {
  // Case and punctuation do not count, and a bare number such as 1250 is enough.
  const std::pair<const char*, const char*> cases[] = {{"windows-1251", "Windows-1251"},
                                                       {"CP1251", "Windows-1251"},
                                                       {"cp_1251", "Windows-1251"},
                                                       {"1250", "Windows-1250"},
                                                       {"koi8r", "KOI8-R"},
                                                       {"sjis", "Shift_JIS"},
                                                       {"cp932", "Shift_JIS"},
                                                       {"latin1", "ISO-8859-1"},
                                                       {"euc-kr", "EUC-KR"},
                                                       {"BIG5", "Big5"},
                                                       {"gbk", "GBK"},
                                                       {"1252", "Windows-1252"}};
  for (const auto& [name, found] : cases) {
    const std::optional<TCodePage> codePage = TCodePage::Find(name);
    ASSERT_TRUE(codePage) << name;
    EXPECT_STREQ(codePage->Name(), found) << name;
  }
  // Part of a name, like cp12, is no match, and neither is a name that is empty or only
  // punctuation. Unicode encodings are not code pages here.
  for (const char* unknown : {"", "utf-8", "UTF-16", "cp12", "klingon", "--"}) {
    EXPECT_FALSE(TCodePage::Find(unknown)) << unknown;
  }
  // Whatever Names offers a user to choose from must also be accepted by Find.
  for (const std::string& name : TCodePage::Names()) {
    EXPECT_TRUE(TCodePage::Find(name)) << name;
  }
}

TEST(CodePages, BytesACodePageDoesNotDefineBecomeReplacementCharacters) {
  // 0x98 is undefined in Windows-1251; 0x81 0x20 is no Shift_JIS character.
  EXPECT_EQ(Named("Windows-1251").Decode("a\x98z"), "a\uFFFDz");
  // 0x20 cannot be the second byte of a character, so only the 0x81 is replaced and the space is
  // read on its own.
  EXPECT_EQ(Named("Shift_JIS").Decode("\x81 x"), "\uFFFD x");
  // A double-byte character cut in two by the end of its field is dropped.
  EXPECT_EQ(Named("GBK").Decode("ab\xC4"), "ab");
}

TEST(CodePages, ACopyDecodesOnItsOwn) {
  const TCodePage first = Named("KOI8-R");
  TCodePage second = first;
  EXPECT_EQ(first.Decode("\xF0"), "\u041F");
  EXPECT_EQ(second.Decode("\xF0"), "\u041F");
  // Assigning over a code page that has already decoded something must switch it completely: 0xF0
  // is a Cyrillic capital in KOI8-R but U+00F0 in the default.
  second = TCodePage();
  EXPECT_EQ(second.Decode("\xF0"), "\u00F0");
}

// ---- The guess ----

struct TGuessCase {
  const char* Iconv;     // the bytes' code page
  const char* Text;      // their text
  const char* Chosen;    // the code page they are read in
  const char* Expected;  // the suggestion; empty for none
};

TEST(SuggestCodePage, NamesTheCodePageInWhichTheTextIsPlausible) {
  // Bytes can give letters and still be implausible. The KOI8-R greeting read in Windows-1251 is
  // all Cyrillic, but comes out as a small letter followed by five capitals, so KOI8-R is
  // suggested. Plain ASCII reads alike in these code pages and gives no reason to suggest another.
  constexpr TGuessCase cases[] = {
      {"CP1251", "\u041F\u0440\u0438\u0432\u0435\u0442 \u043C\u0438\u0440", "Windows-1252",
       "Windows-1251"},
      {"CP1251", "\u041F\u0420\u0418\u0412\u0415\u0422", "Windows-1252", "Windows-1251"},
      {"KOI8-R", "\u041F\u0440\u0438\u0432\u0435\u0442 \u043C\u0438\u0440", "Windows-1252",
       "KOI8-R"},
      {"KOI8-R", "\u041F\u0440\u0438\u0432\u0435\u0442 \u043C\u0438\u0440", "Windows-1251",
       "KOI8-R"},
      {"CP1253", "\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1", "Windows-1252",
       "Windows-1253"},
      {"CP932", "\u65E5\u672C\u8A9E\u306E\u3046\u305F", "Windows-1252", "Shift_JIS"},
      {"GBK", "\u4F60\u597D\u4E16\u754C", "Windows-1252", "GBK"},
      // Plausible as read: no suggestion.
      {"CP1251", "\u041F\u0440\u0438\u0432\u0435\u0442 \u043C\u0438\u0440", "Windows-1251", ""},
      {"CP1252", "Caf\u00E9 cr\u00E8me", "Windows-1252", ""},
      {"CP1252", "Ni\u00F1o \u00FCber Stra\u00DFe", "Windows-1252", ""},
      {"CP1252", "Plain ASCII", "Windows-1251", ""},
  };
  for (const TGuessCase& row : cases) {
    const std::string bytes = Encoded(row.Text, row.Iconv);
    const std::optional<TCodePage> suggestion = SuggestCodePage({bytes}, Named(row.Chosen));
    // No suggestion turns into an empty string here, which is how the table writes it.
    EXPECT_EQ(suggestion ? suggestion->Name() : "", std::string(row.Expected))
        << row.Text << " read in " << row.Chosen;
  }
}

TEST(SuggestCodePage, LooksAtTheTrailersTexts) {
  // The Russian text goes into the artist while the title is ASCII, so a guess made from the title
  // alone would find nothing.
  const std::string russian =
      Encoded("\u041C\u043E\u044F \u043F\u0435\u0441\u043D\u044F", "CP1251");
  const std::string file = TrailerOf("Title", russian);
  TID3v1::TTrailer trailer;
  // std::copy does not check the room in the array, so the string must not be longer than a
  // trailer's 128 bytes.
  std::copy(file.begin(), file.end(), trailer.begin());
  const std::optional<TCodePage> suggestion = SuggestTrailerCodePage(trailer, TCodePage());
  ASSERT_TRUE(suggestion);
  EXPECT_STREQ(suggestion->Name(), "Windows-1251");
  // Without "TAG" at its start the block is not a trailer, and the Russian bytes still in it must
  // not lead to a suggestion.
  trailer[0] = 'X';  // no trailer
  EXPECT_FALSE(SuggestTrailerCodePage(trailer, TCodePage()));
}

}  // namespace
}  // namespace sorrelwright
