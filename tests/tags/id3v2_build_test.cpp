// The version 2.3 tag the writer builds, byte for byte, and the setters that feed it.
#include <gtest/gtest.h>

#include <string>

#include "fixtures.h"
#include "tags/id3v2.h"
#include "tags/id3v2_frames.h"

namespace sorrelwright {
namespace {

using test::BigEndianBytes;
using test::Bytes;
using test::SyncSafe32;

// A frame as the writer lays it out: identifier, 32-bit size, two zero flag bytes, data.
std::string WrittenFrame(std::string_view id, std::string_view data) {
  // The size counts the data without the 10 bytes of the frame's own header, and uses all 8 bits
  // of its bytes. Data of 5 bytes gives 00 00 00 05 in a frame of 15 bytes.
  return std::string(id) + BigEndianBytes(static_cast<std::uint32_t>(data.size()), 4) +
         std::string(2, '\0') + std::string(data);
}

// Here the size is sync-safe, 7 bits to a byte, and leaves out these 10 header bytes. The length 6
// is needed because the literal contains zeros.
std::string Header23(std::uint32_t size) {
  return std::string("ID3\x03\x00\x00", 6) + SyncSafe32(size);
}

TEST(BuildTag, WorkedExampleComesOutByteForByte) {
  TID3v2 tag;
  tag.SetTitle("Song");
  tag.SetArtist("Band");
  tag.SetTrack(3);
  tag.SetComment("Hi");
  const std::string expected = Bytes({
      0x49, 0x44, 0x33, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3B,  // "ID3" 3.0, flags 0, size 59
      0x54, 0x49, 0x54, 0x32, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00,  // TIT2, size 5, flags
      0x00, 0x53, 0x6F, 0x6E, 0x67,                                // encoding 0, "Song"
      0x54, 0x50, 0x45, 0x31, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00,  // TPE1, size 5, flags
      0x00, 0x42, 0x61, 0x6E, 0x64,                                // encoding 0, "Band"
      0x54, 0x52, 0x43, 0x4B, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00,  // TRCK, size 2, flags
      0x00, 0x33,                                                  // encoding 0, "3"
      0x43, 0x4F, 0x4D, 0x4D, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00,  // COMM, size 7, flags
      0x00, 0x65, 0x6E, 0x67, 0x00, 0x48, 0x69,                    // 0, "eng", "" ended, "Hi"
  });
  // The frames take 15 + 15 + 12 + 17 = 59 bytes, the 3B of the size field, and the header adds
  // 10.
  EXPECT_EQ(expected.size(), 69u);
  EXPECT_EQ(tag.BuildTag(), expected);
}

TEST(BuildTag, AllFieldsEmptyGivesTheHeaderAlone) {
  EXPECT_EQ(TID3v2().BuildTag(), Header23(0));
}

// The setters run in exactly the reverse of the expected order, so a writer that followed the
// calls would fail.
TEST(BuildTag, FramesFollowTableOrderWhateverOrderTheFieldsWereSet) {
  TID3v2 tag;
  tag.SetComment("c");
  tag.SetGenre("Rock");
  tag.SetYear("1999");
  tag.SetTrack(12);
  tag.SetAlbum("Record");
  tag.SetArtist("Band");
  tag.SetTitle("Song");
  // The encoding byte is added as its own string because a literal such as "\0Song" would end at
  // its zero, and in "\012" the digits would become part of the escape.
  const std::string frames = WrittenFrame("TIT2", std::string(1, '\0') + "Song") +
                             WrittenFrame("TPE1", std::string(1, '\0') + "Band") +
                             WrittenFrame("TALB", std::string(1, '\0') + "Record") +
                             WrittenFrame("TRCK", std::string(1, '\0') + "12") +
                             WrittenFrame("TYER", std::string(1, '\0') + "1999") +
                             WrittenFrame("TCON", std::string(1, '\0') + "Rock") +
                             WrittenFrame("COMM", std::string(1, '\0') + "eng" + '\0' + "c");
  EXPECT_EQ(tag.BuildTag(), Header23(static_cast<std::uint32_t>(frames.size())) + frames);
}

// Track 0 stands for no track, so it cannot be written as "0". 255 is the highest value that fits
// the field.
struct TTrackCase {
  std::uint8_t Track;
  const char* Value;  // nullptr: no frame
};

TEST(BuildTag, TrackIsWrittenInDecimalAndZeroMeansNoFrame) {
  for (const TTrackCase& c : {TTrackCase{0, nullptr}, {7, "7"}, {255, "255"}, {10, "10"}}) {
    TID3v2 tag;
    tag.SetTrack(c.Track);
    const std::string frames =
        c.Value ? WrittenFrame("TRCK", std::string(1, '\0') + c.Value) : std::string();
    EXPECT_EQ(tag.BuildTag(), Header23(static_cast<std::uint32_t>(frames.size())) + frames)
        << int{c.Track};
  }
}

// The data is 1 encoding byte, 3 of language, 1 zero that ends the empty description and 12 of
// text, 17 together. In the built tag the frame starts at 10, its size at 14, its data at 20 and
// the language at 21.
TEST(BuildTag, CommentOfTwelveCharactersHasSixteenBytesAndSizeField17) {
  TID3v2 tag;
  tag.SetComment("Twelve chars");
  const std::string built = tag.BuildTag();
  ASSERT_EQ(built.size(), 10u + 10u + 17u);
  EXPECT_EQ(built.substr(10, 4), "COMM");
  EXPECT_EQ(built.substr(14, 4), BigEndianBytes(17, 4));
  EXPECT_EQ(built.substr(21), std::string("eng") + '\0' + "Twelve chars");
}

// The explicit length carries the zero into the title, and the writer must not end the value
// there. Two UTF-8 bytes such as C3 A9 become the one byte E9 under encoding 0.
TEST(BuildTag, ValuesKeepInnerZeroBytesAndWriteLatin1AsSingleBytes) {
  TID3v2 tag;
  tag.SetTitle(std::string("a\0b", 3));
  tag.SetArtist("Caf\xC3\xA9 M\xC3\xBCller");  // é and ü fit single bytes
  const std::string frames = WrittenFrame("TIT2", std::string("\0a\0b", 4)) +
                             WrittenFrame("TPE1", std::string(1, '\0') + "Caf\xE9 M\xFCller");
  EXPECT_EQ(tag.BuildTag(), Header23(static_cast<std::uint32_t>(frames.size())) + frames);
}

// Encoding 1 starts with the mark FF FE and puts the low byte first: U+041C is 1C 04. For U+1F3B5,
// subtracting 10000 hex leaves F3B5, whose upper bits give D83C and whose lower ten give DFB5. The
// euro would fit Windows-1252, but the writer does not use encoding 0 for it.
TEST(BuildTag, TextBeyondSingleBytesIsWrittenAsUtf16WithMark) {
  TID3v2 tag;
  tag.SetTitle("\xD0\x9C\xD0\xB8\xD1\x80");  // "Мир"
  tag.SetAlbum("\xE2\x82\xAC");              // the euro sign is no Latin-1 character
  tag.SetGenre("\xF0\x9F\x8E\xB5");          // U+1F3B5 needs a surrogate pair
  const std::string frames =
      WrittenFrame("TIT2", Bytes({0x01, 0xFF, 0xFE, 0x1C, 0x04, 0x38, 0x04, 0x40, 0x04})) +
      WrittenFrame("TALB", Bytes({0x01, 0xFF, 0xFE, 0xAC, 0x20})) +
      WrittenFrame("TCON", Bytes({0x01, 0xFF, 0xFE, 0x3C, 0xD8, 0xB5, 0xDF}));
  EXPECT_EQ(tag.BuildTag(), Header23(static_cast<std::uint32_t>(frames.size())) + frames);
}

// One encoding byte covers the description and the text, so the empty description needs a mark and
// a two-byte end of its own. The language stays three single bytes.
TEST(BuildTag, Utf16CommentHasLanguageEmptyMarkedDescriptionThenMarkedText) {
  TID3v2 tag;
  tag.SetComment("\xE3\x81\x82!");                         // "あ!"
  const std::string data = Bytes({0x01, 'e', 'n', 'g',     // encoding 1, language
                                  0xFF, 0xFE, 0x00, 0x00,  // empty description, its end
                                  0xFF, 0xFE, 0x42, 0x30, 0x21, 0x00});  // "あ!"
  const std::string frames = WrittenFrame("COMM", data);
  EXPECT_EQ(tag.BuildTag(), Header23(static_cast<std::uint32_t>(frames.size())) + frames);
}

struct TSizeCase {
  std::size_t TitleLength;
  std::string SizeBytes;
};

// The length is chosen so that the frame has 16383 or 16384 bytes. The first is 127 * 128 + 127
// and fills two size bytes with 7F; one more carries into the third byte from the right, as 1 *
// 128 * 128.
TEST(BuildTag, SizeBytesStayBelow128AtTheSevenBitBoundary) {
  // One title frame: 10 header bytes, the encoding byte and the title.
  for (const TSizeCase& c : {TSizeCase{16383 - 11, Bytes({0x00, 0x00, 0x7F, 0x7F})},
                             TSizeCase{16384 - 11, Bytes({0x00, 0x01, 0x00, 0x00})}}) {
    TID3v2 tag;
    tag.SetTitle(std::string(c.TitleLength, 'x'));
    const std::string built = tag.BuildTag();
    // The 21 extra bytes are the tag header, the frame header and the encoding byte.
    EXPECT_EQ(built.size(), c.TitleLength + 21);
    EXPECT_EQ(built.substr(6, 4), c.SizeBytes);
  }
}

TEST(BuildTag, TitleOf300CharactersIsWrittenWhole) {
  TID3v2 tag;
  const std::string title(300, 't');
  tag.SetTitle(title);
  const std::string built = tag.BuildTag();
  EXPECT_EQ(built.substr(14, 4), BigEndianBytes(301, 4));
  EXPECT_EQ(built.substr(21), title);
}

// The header's size is worked out from the bytes that will be written, not from the length of the
// stored UTF-8. The two marks of 2 and 4 bytes show this: "Ж" is counted with its UTF-16 mark, and
// the sum is 47.
TEST(BuildHeader, SizeCountsEncodedBytesOfTheNonEmptyValues) {
  TagInfo info;
  info.Values[kTitleSlot] = "Song";                              // 10 + 1 + 4
  info.Values[kCommentSlot] = std::string("eng") + '\0' + "Hi";  // 10 + 1 + 6
  info.Values[kArtistSlot] = "\xD0\x96";                         // 10 + 1 + 2 + 2 (UTF-16 "Ж")
  BuildHeader(info);
  const std::string header(info.Header.begin(), info.Header.end());
  EXPECT_EQ(header, Header23(15 + 17 + 15));
}

// Trimming is on the right alone, so "  Song" keeps its leading spaces, and it removes control
// characters and zeros too. The last byte of "é" must survive it. HasTag, Version and TagSize
// describe the tag read from a file, so changing a value leaves them as they were.
TEST(Setters, RightTrimAndLeaveTheTagDescriptionAlone) {
  TID3v2 tag;
  tag.HasTag = true;
  tag.Version = 4;
  tag.TagSize = 1234;
  tag.SetTitle("  Song \t\r\n");
  tag.SetArtist(std::string("Band\0\0", 6));
  tag.SetAlbum(" Record ");
  tag.SetYear("1999 ");
  tag.SetGenre("Rock\x1F");
  tag.SetComment("Hi \xC3\xA9  ");
  tag.SetTrack(200);
  EXPECT_EQ(tag.Title, "  Song");
  EXPECT_EQ(tag.Artist, "Band");
  EXPECT_EQ(tag.Album, " Record");
  EXPECT_EQ(tag.Year, "1999");
  EXPECT_EQ(tag.Genre, "Rock");
  EXPECT_EQ(tag.Comment, "Hi \xC3\xA9");
  EXPECT_EQ(tag.Track, 200);
  EXPECT_TRUE(tag.HasTag);
  EXPECT_EQ(tag.Version, 4);
  EXPECT_EQ(tag.TagSize, 1234);
}

// Both values are trimmed to nothing, and an empty comment must not leave a frame that holds just
// its language.
TEST(Setters, WhitespaceOnlyValueLeavesNoFrame) {
  TID3v2 tag;
  tag.SetTitle(" \t ");
  tag.SetComment("   ");
  EXPECT_EQ(tag.BuildTag(), Header23(0));
}

}  // namespace
}  // namespace sorrelwright
