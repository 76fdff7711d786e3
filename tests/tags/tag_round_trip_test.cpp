// A tag written here and read back here gives the same fields, and writing them again the same
// bytes.
#include <gtest/gtest.h>

#include <string>

#include "fixtures.h"
#include "tags/id3v2.h"

namespace sorrelwright {
namespace {

// Writes tags made from a table of field values into a file, reads them back with a second object
// and compares field by field. Building the tag again from what was read must give the same bytes,
// which catches differences the fields alone would not show. Two further tests leave the table for
// long titles: one just past the table's longest values, and one at sizes where the encoded tag
// size needs another byte.
struct TRoundTripCase {
  const char* Name;
  std::string Title, Artist, Album;
  std::uint8_t Track;
  std::string Year, Genre, Comment;
};

// Empty strings and track 0 stand for fields that are not set, and must read back that way. The
// comment is four characters shorter than the other long values because its frame also holds a
// three-letter language and the end of an empty description, which brings all three frames to the
// same size.
const TRoundTripCase kRoundTripCases[] = {
    {"latin1", "Song", "Caf\xC3\xA9 M\xC3\xBCller", "Record", 3, "1999", "Rock", "Sorrelwright"},
    {"cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80",
     "\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE", "\xD0\x93\xD1\x80\xD1\x83\xD0\xBF\xD0\xBF\xD0\xB0", 12,
     "1987", "\xD0\xA0\xD0\xBE\xD0\xBA", "\xD0\xA5\xD0\xBE\xD1\x80\xD0\xBE\xD1\x88\xD0\xBE"},
    {"japanese", "\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x81\xAE\xE5\xA4\x9C",
     "\xE3\x83\x90\xE3\x83\xB3\xE3\x83\x89", "", 255, "2024", "\xE6\xBC\x94\xE6\xAD\x8C",
     "\xE3\x81\x84\xE3\x81\x84 \xE6\x9B\xB2"},
    {"mixed_scripts", "Tokyo \xE6\x9D\xB1\xE4\xBA\xAC", "\xF0\x9F\x8E\xB5 Band", "Caf\xC3\xA9", 1,
     "", "Pop", "\xE2\x82\xAC 5"},
    {"longest_single_byte_values", std::string(249, 'T'), std::string(249, 'A'), "", 0, "", "",
     std::string(249 - 4, 'C')},
    // U+0080 and U+009F have no single byte of their own: written as one they would read back as
    // the euro sign and a capital Y.
    {"c1_controls", "Price \xC2\x80", "Band \xC2\x9F", "Record", 2, "", "", ""},
    {"only_track", "", "", "", 7, "", "", ""},
    {"nothing", "", "", "", 0, "", "", ""},
};

class RoundTrip : public testing::TestWithParam<TRoundTripCase> {};

TEST_P(RoundTrip, ReadingBackGivesTheFieldsAndRewritingTheSameBytes) {
  const TRoundTripCase& c = GetParam();
  test::TTempFolder folder;
  const std::string path = folder / "track.mp3";
  test::WriteFileBytes(path, test::Audio(1000));
  TID3v2 written;
  written.SetTitle(c.Title);
  written.SetArtist(c.Artist);
  written.SetAlbum(c.Album);
  written.SetTrack(c.Track);
  written.SetYear(c.Year);
  written.SetGenre(c.Genre);
  written.SetComment(c.Comment);
  ASSERT_TRUE(written.WriteTag(path));

  TID3v2 read;
  ASSERT_TRUE(read.ReadTag(path));
  EXPECT_TRUE(read.HasTag);
  EXPECT_EQ(read.Version, 3);
  // TagSize counts the whole tag, its ten header bytes included.
  EXPECT_EQ(read.TagSize, static_cast<std::int32_t>(written.BuildTag().size()));
  EXPECT_EQ(read.Title, c.Title);
  EXPECT_EQ(read.Artist, c.Artist);
  EXPECT_EQ(read.Album, c.Album);
  EXPECT_EQ(read.Track, c.Track);
  EXPECT_EQ(read.Year, c.Year);
  EXPECT_EQ(read.Genre, c.Genre);
  EXPECT_EQ(read.Comment, c.Comment);
  // Holds only if reading neither loses nor normalises anything, since BuildTag works from the
  // fields just read.
  EXPECT_EQ(read.BuildTag(), written.BuildTag());
}

INSTANTIATE_TEST_SUITE_P(Table, RoundTrip, testing::ValuesIn(kRoundTripCases),
                         [](const testing::TestParamInfo<TRoundTripCase>& info) {
                           return std::string(info.param.Name);
                         });

TEST(RoundTripLimits, TitleOf300CharactersReadsBackWhole) {
  test::TTempFolder folder;
  const std::string path = folder / "track.mp3";
  test::WriteFileBytes(path, test::Audio(100));
  TID3v2 written;
  std::string title;
  // Cycling through the alphabet makes a lost or shifted piece visible, which a run of one letter
  // would hide except for its length.
  for (int i = 0; i < 300; ++i) title += static_cast<char>('a' + i % 26);
  written.SetTitle(title);
  ASSERT_TRUE(written.WriteTag(path));
  TID3v2 read;
  ASSERT_TRUE(read.ReadTag(path));
  EXPECT_EQ(read.Title, title);
  EXPECT_EQ(test::ReadFileBytes(path).substr(written.BuildTag().size()), test::Audio(100));
}

TEST(RoundTripLimits, SizesAroundTheSevenBitBoundaryReadBack) {
  // Tag sizes are stored seven bits to a byte: 16383 is the largest that fits two bytes, 16384
  // needs a third, and 2 MiB, or 2097152, is the first to need a fourth.
  for (std::size_t size : {16383u, 16384u, 2u * 1024 * 1024}) {
    test::TTempFolder folder;
    const std::string path = folder / "track.mp3";
    test::WriteFileBytes(path, test::Audio(100));
    TID3v2 written;
    written.SetTitle(std::string(size - 11, 'x'));  // one frame: 10 header bytes, encoding byte
    ASSERT_TRUE(written.WriteTag(path));
    TID3v2 read;
    ASSERT_TRUE(read.ReadTag(path));
    // The size leaves nothing out, even where the title comes back shortened: for 16383 bytes of
    // frame it is 16393. The 2 MiB title reads back as 65535 letters, which with the encoding byte
    // make 65536.
    EXPECT_EQ(read.TagSize, static_cast<std::int32_t>(size + 10)) << size;
    // Up to 64 KiB of a frame's data, the encoding byte among them, is read.
    EXPECT_EQ(read.Title, std::string(std::min<std::size_t>(size - 11, 65535), 'x')) << size;
  }
}

}  // namespace
}  // namespace sorrelwright
