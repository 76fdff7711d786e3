// The ID3v2 reader: the walk over a tag's frames, the text encodings, the reads it makes of the
// file, and the routines it is built from.
#include <gtest/gtest.h>

#include "fault_scope.h"
#include "fixtures.h"
#include "id3v2_read_checks.h"
#include "platform/faults.h"
#include "tags/id3v2.h"
#include "tags/id3v2_frames.h"

namespace sorrelwright {
namespace {

using test::Audio;
using test::Bytes;
using test::ExpectNoValues;
using test::Frame22;
using test::Frame23;
using test::Frame24;
using test::Latin1Text;
using test::ReadFrom;
using test::SevenFrames23;
using test::Tag;
using test::TRead;
using test::TTempFolder;
using test::WriteFileBytes;

// TagSize is the frames, the 100 bytes after them and the 10 bytes of the header. "3/12" gives
// track 3, and "(17)Rock" gives the text behind the parenthesis.
TEST(ID3v2ReadTag, WorkedExample) {
  const std::string frames = SevenFrames23();
  const TRead read = ReadFrom(Tag(3, frames, 100) + Audio(2000));
  EXPECT_TRUE(read.Result);
  const TID3v2& tag = read.Tag;
  EXPECT_TRUE(tag.HasTag);
  EXPECT_EQ(tag.Version, 3);
  EXPECT_EQ(tag.TagSize, static_cast<std::int32_t>(frames.size() + 100 + 10));
  EXPECT_EQ(tag.Title, "Song");
  EXPECT_EQ(tag.Artist, "Band");
  EXPECT_EQ(tag.Album, "Record");
  EXPECT_EQ(tag.Track, 3);
  EXPECT_EQ(tag.Year, "1999");
  EXPECT_EQ(tag.Genre, "Rock");
  EXPECT_EQ(tag.Comment, "Nice");
}

// A tag header takes 10 bytes. A shorter file is a failure and reports no tag, even though it
// starts with "ID3".
TEST(ID3v2ReadTag, FileOfFewerThan10BytesFails) {
  const TRead read = ReadFrom("ID3\x03\0\0\0");
  EXPECT_FALSE(read.Result);
  EXPECT_FALSE(read.Tag.HasTag);
}

// The object holds a tag when the second call fails to open its file, so the old values have to be
// cleared on the failing path too.
TEST(ID3v2ReadTag, MissingFileFailsAndClearsAnEarlierTag) {
  TTempFolder folder;
  const std::string path = folder / "song.mp3";
  WriteFileBytes(path, Tag(3, SevenFrames23()));
  TID3v2 tag;
  ASSERT_TRUE(tag.ReadTag(path));
  ASSERT_EQ(tag.Title, "Song");
  EXPECT_FALSE(tag.ReadTag(folder / "missing.mp3"));
  EXPECT_FALSE(tag.HasTag);
  EXPECT_EQ(tag.TagSize, 0);
  ExpectNoValues(tag);
}

// The identifier is compared with its case. A file without it is read successfully, with version 0
// and size 0.
TEST(ID3v2ReadTag, AnythingButID3IsNoTag) {
  for (const char* start : {"id3", "ID2", "XID"}) {
    std::string bytes = Tag(3, SevenFrames23());
    bytes.replace(0, 3, start);
    const TRead read = ReadFrom(bytes);
    EXPECT_TRUE(read.Result) << start;
    EXPECT_FALSE(read.Tag.HasTag) << start;
    EXPECT_EQ(read.Tag.Version, 0);
    EXPECT_EQ(read.Tag.TagSize, 0);
    ExpectNoValues(read.Tag);
  }
}

TEST(ID3v2ReadTag, TagClaimingMoreThanTheFileIsPresentWithSizeZero) {
  std::string bytes = Tag(3, SevenFrames23());
  // The tag's bytes include its 10-byte header, so a size field of size() - 9 claims one byte more
  // than the file has. The tag still counts as present and its version is known, but no frame is
  // read.
  const std::string tooBig = test::TagHeader(3, 0, static_cast<std::uint32_t>(bytes.size() - 9));
  bytes.replace(0, 10, tooBig);
  const TRead read = ReadFrom(bytes);
  EXPECT_TRUE(read.Tag.HasTag);
  EXPECT_EQ(read.Tag.Version, 3);
  EXPECT_EQ(read.Tag.TagSize, 0);
  ExpectNoValues(read.Tag);
}

// The other side of that limit: a claim equal to the file's size is accepted.
TEST(ID3v2ReadTag, TagEndingExactlyAtTheEndOfTheFileIsRead) {
  const std::string bytes = Tag(3, SevenFrames23());
  const TRead read = ReadFrom(bytes);
  EXPECT_EQ(read.Tag.TagSize, static_cast<std::int32_t>(bytes.size()));
  EXPECT_EQ(read.Tag.Title, "Song");
}

// The size field leaves out the header, so an empty tag has TagSize 10. The frames behind it lie
// outside the tag and are ignored.
TEST(ID3v2ReadTag, SizeZeroReadsNoFrame) {
  const TRead read = ReadFrom(test::TagHeader(3, 0, 0) + SevenFrames23());
  EXPECT_TRUE(read.Tag.HasTag);
  EXPECT_EQ(read.Tag.TagSize, 10);
  ExpectNoValues(read.Tag);
}

// The top bit of a size byte is not masked away when reading, although the writer never sets it.
// The audio makes the file longer than the largest claim here, 393 bytes; otherwise TagSize would
// be 0.
TEST(ID3v2ReadTag, SizeBytesCountWithTheirFullValue) {
  // 00 00 00 80 is 128, not 0; a second header with 01 in the third byte adds 2^7.
  std::string bytes = Tag(3, SevenFrames23()) + Audio(400);
  bytes[6] = bytes[7] = bytes[8] = 0;
  bytes[9] = static_cast<char>(0x80);
  EXPECT_EQ(ReadFrom(bytes).Tag.TagSize, 138);
  bytes[8] = 1;
  bytes[9] = static_cast<char>(0xFF);
  EXPECT_EQ(ReadFrom(bytes).Tag.TagSize, 128 + 255 + 10);
}

// The title frame has 15 bytes, so TagSize is 25 and the artist frame starts exactly at offset 25.
// A frame must start before TagSize to be read.
TEST(ID3v2ReadTag, FramesFromTagSizeOnAreNotRead) {
  const std::string title = Frame23("TIT2", Latin1Text("Song"));
  const std::string artist = Frame23("TPE1", Latin1Text("Band"));
  // The header's size covers the title only; the artist follows directly.
  const std::string bytes =
      test::TagHeader(3, 0, static_cast<std::uint32_t>(title.size())) + title + artist;
  const TRead read = ReadFrom(bytes);
  EXPECT_EQ(read.Tag.Title, "Song");
  EXPECT_EQ(read.Tag.Artist, "");
}

// TagSize is 22, while the title frame runs from 10 to 31. It starts inside the tag, so its data
// is read to the end: TagSize limits where a frame may start, not where it stops.
TEST(ID3v2ReadTag, FrameReachingPastTagSizeIsReadWhole) {
  const std::string title = Frame23("TIT2", Latin1Text("Song title"));
  const std::string bytes = test::TagHeader(3, 0, 12) + title + Audio(100);
  EXPECT_EQ(ReadFrom(bytes).Tag.Title, "Song title");
}

// A value is read whole up to 64 KiB of data, its encoding byte among them, and cut there.
TEST(ID3v2ReadTag, ValueIsReadWholeUpTo64KiBAndTheWalkGoesOnAfterIt) {
  // A changing digit at every tenth character makes the value differ from place to place, so a
  // piece read from a wrong offset would show.
  const auto text = [](std::size_t size) {
    std::string value(size, 'x');
    for (std::size_t i = 0; i < value.size(); i += 10)
      value[i] = static_cast<char>('0' + i / 10 % 10);
    return value;
  };
  // The limit of 65536 bytes includes the encoding byte, so at most 65535 characters of this text
  // are kept.
  const std::pair<std::size_t, std::size_t> cases[] = {
      {299, 299}, {65535, 65535}, {65536, 65535}, {200000, 65535}};
  for (const auto& [size, kept] : cases) {
    const std::string title = text(size);
    const TRead read =
        ReadFrom(Tag(3, Frame23("TIT2", Latin1Text(title)) + Frame23("TPE1", Latin1Text("Band"))));
    EXPECT_TRUE(read.Tag.Title == title.substr(0, kept)) << size;
    // The walk has to move on by the frame's full size. After the 200000-character title, a step
    // by the bytes kept would land inside the title's data.
    EXPECT_EQ(read.Tag.Artist, "Band") << size;
  }
}

// A cut that splits a character drops the part of it that was read.
TEST(ID3v2ReadTag, ACutValueEndsOnAWholeCharacter) {
  // The encoding byte and the letters make 65535 bytes, so C3 is the last byte read and A9 is
  // lost.
  const std::string utf8 = "\x03" + std::string(65534, 'a') + "\xC3\xA9";  // é across the cut
  // The encoding byte, the mark and 32765 letters take 65533 bytes. The cut then leaves 3D D8 and
  // a single 00, half a pair and an odd byte, and both must go.
  std::string utf16 = Bytes({1, 0xFF, 0xFE});
  for (int i = 0; i < 32765; ++i) utf16 += std::string("b\0", 2);
  utf16 += Bytes({0x3D, 0xD8, 0x00, 0xDE});  // a surrogate pair across the cut
  // Compared whole, not printed: a failure would print 64 KiB.
  EXPECT_TRUE(ReadFrom(Tag(3, Frame23("TIT2", utf8))).Tag.Title == std::string(65534, 'a'));
  EXPECT_TRUE(ReadFrom(Tag(3, Frame23("TIT2", utf16))).Tag.Title == std::string(32765, 'b'));
}

// A frame with an unknown identifier is skipped by its size as long as the first byte is an
// upper-case letter. Anything else there ends the walk, so a zero byte does too, whatever follows
// it.
TEST(ID3v2ReadTag, IdentifierNeedsOnlyAnUpperCaseFirstLetter) {
  struct TCase {
    std::string Id;
    bool WalkGoesOn;
  };
  const TCase cases[] = {{"Txyz", true},  {std::string("T\0\0\0", 4), true},
                         {"ZZZZ", true},  {"tIT2", false},
                         {"1TIT", false}, {std::string("\0TIT", 4), false}};
  for (const auto& c : cases) {
    const std::string frames =
        Frame23(c.Id, Latin1Text("skipped")) + Frame23("TIT2", Latin1Text("Song"));
    EXPECT_EQ(ReadFrom(Tag(3, frames)).Tag.Title, c.WalkGoesOn ? "Song" : "") << c.Id;
  }
}

// Both frames go to the same slot, and the second value replaces the first instead of being joined
// to it.
TEST(ID3v2ReadTag, LaterFrameOfTheSameIdentifierWins) {
  const TRead read = ReadFrom(
      Tag(3, Frame23("TIT2", Latin1Text("First")) + Frame23("TIT2", Latin1Text("Second"))));
  EXPECT_EQ(read.Tag.Title, "Second");
}

// Whitespace is taken off both ends of the text, while the setters trim the right end alone. The
// zero inside separates two values and becomes the slash.
TEST(ID3v2ReadTag, TrimsEveryTextAndJoinsItsValuesWithASlash) {
  const TRead read =
      ReadFrom(Tag(3, Frame23("TIT2", Latin1Text(std::string("\t Two\0Parts \r\n", 14))) +
                          Frame23("TYER", Latin1Text(" 2001 "))));
  EXPECT_EQ(read.Tag.Title, "Two/Parts");
  EXPECT_EQ(read.Tag.Year, "2001");
}

// The track field has 8 bits: 300 is 256 + 44 and leaves 44, -1 leaves 255, and 256 leaves 0, the
// same as no track. "$0A" is read as hexadecimal.
TEST(ID3v2ReadTag, TrackKeepsTheLow8BitsOfItsNumber) {
  const std::pair<const char*, int> cases[] = {{"3/12", 3}, {"300", 44}, {"-1", 255}, {"A1", 0},
                                               {"$0A", 10}, {" 7 ", 7},  {"", 0},     {"256", 0}};
  for (const auto& [text, track] : cases) {
    EXPECT_EQ(ReadFrom(Tag(3, Frame23("TRCK", Latin1Text(text)))).Tag.Track, track) << text;
  }
}

// A comment is its text: never its language or its description, and no zero byte.
TEST(ID3v2ReadTag, CommentIsItsTextAlone) {
  // The data is an encoding byte, three language bytes, a description ended by a zero, then the
  // text. The language is skipped by its length, not by looking for a zero, which is why three
  // zero bytes do no harm. Data that ends before the description's zero has no text.
  const std::pair<std::string, std::string> cases[] = {
      {std::string("\0eng\0Nice", 9), "Nice"},
      {std::string("\0engd\0Nice", 10), "Nice"},
      {std::string("\0engDesc\0", 9), ""},              // a description and an empty text
      {std::string("\0engDesc", 8), ""},                // a description without its end: no text
      {std::string("\0eng\0One\0Two", 13), "One/Two"},  // several texts, joined
      {std::string("\0eng", 4), ""},
      {std::string("\0e", 2), ""},
      {std::string("\0\0\0\0\0Hello", 10), "Hello"},  // a language of three zero bytes
  };
  for (const auto& [data, comment] : cases) {
    EXPECT_EQ(ReadFrom(Tag(3, Frame23("COMM", data))).Tag.Comment, comment);
  }
}

TEST(ID3v2ReadTag, FrameRunningPastTheEndOfTheFileEndsTheWalk) {
  const std::string title = Frame23("TIT2", Latin1Text("Song"));
  std::string artist = Frame23("TPE1", Latin1Text("Band"));
  // Byte 7 is the lowest of the frame's size field, which takes bytes 4 to 7. The 5 bytes that are
  // there are not used as a shortened value.
  artist[7] = 100;  // claims 100 data bytes, the file ends after 5
  const std::string header =
      test::TagHeader(3, 0, static_cast<std::uint32_t>(title.size() + artist.size()));
  const TRead read = ReadFrom(header + title + artist);
  EXPECT_EQ(read.Tag.Title, "Song");
  EXPECT_EQ(read.Tag.Artist, "");
}

// The size becomes 80000000 hex, which is negative as a signed 32-bit number. The walk must stop
// instead of stepping back or on, so the album behind it stays empty while the title before it is
// kept.
TEST(ID3v2ReadTag, FrameSizeWithTheTopBitSetEndsTheWalk) {
  std::string huge = Frame23("TPE1", Latin1Text("Band"));
  huge[4] = static_cast<char>(0x80);
  huge[7] = 0;
  const std::string frames =
      Frame23("TIT2", Latin1Text("Song")) + huge + Frame23("TALB", Latin1Text("Record"));
  const TRead read = ReadFrom(Tag(3, frames, 0) + Audio(500));
  EXPECT_EQ(read.Tag.Title, "Song");
  EXPECT_EQ(read.Tag.Artist, "");
  EXPECT_EQ(read.Tag.Album, "");
}

// The second file has just an album, so a title, comment or track found afterwards would be left
// from the first one.
TEST(ID3v2ReadTag, LoadingAgainLeavesNothingOfTheFirstTag) {
  TTempFolder folder;
  WriteFileBytes(folder / "a.mp3", Tag(3, SevenFrames23()));
  WriteFileBytes(folder / "b.mp3", Tag(3, Frame23("TALB", Latin1Text("Other"))));
  TID3v2 tag;
  tag.ReadTag(folder / "a.mp3");
  tag.ReadTag(folder / "b.mp3");
  EXPECT_EQ(tag.Album, "Other");
  EXPECT_EQ(tag.Title, "");
  EXPECT_EQ(tag.Comment, "");
  EXPECT_EQ(tag.Track, 0);
}

// ---- Text decoding ----

TEST(ID3v2ReadTag, DecodesUtf16TitleWithEitherMark) {
  // The same text in both byte orders: U+00DC is DC 00 after the mark FF FE and 00 DC after FE FF.
  // The two zero bytes at the end close the value and leave no slash in it.
  const std::string le = Bytes({1, 0xFF, 0xFE, 0xDC, 0x00, 'b', 0, 'e', 0, 'r', 0, 0, 0});
  const std::string be = Bytes({1, 0xFE, 0xFF, 0x00, 0xDC, 0, 'b', 0, 'e', 0, 'r', 0, 0});
  for (const std::string& data : {le, be}) {
    // The literal is split because the letters b and e are hexadecimal digits and would be taken
    // into the escape before them.
    EXPECT_EQ(ReadFrom(Tag(3, Frame23("TIT2", data))).Tag.Title,
              "\xC3\x9C"
              "ber");
  }
}

// Encoding 2 is big-endian UTF-16 without a mark, so 20 AC is directly U+20AC, the euro sign.
TEST(ID3v2ReadTag, DecodesUtf16BigEndianAndUtf8) {
  const TRead read = ReadFrom(Tag(3, Frame23("TIT2", Bytes({2, 0x20, 0xAC, 0, '5'})) +
                                         Frame23("TPE1", "\x03M\xC3\xB6tor\0", 8) +
                                         Frame23("TALB", Latin1Text("\x80uro"))));
  EXPECT_EQ(read.Tag.Title,
            "\xE2\x82\xAC"
            "5");
  EXPECT_EQ(read.Tag.Artist, "M\xC3\xB6tor");
  EXPECT_EQ(read.Tag.Album,
            "\xE2\x82\xAC"
            "uro");  // encoding 0 is Windows-1252
}

// Description and text have a mark each and may differ in byte order, as in the second case. The
// end of the description must be looked for in steps of two bytes: in 'd' 0 0 0 the first two
// zeros in a row are the high byte of the 'd' and half of the end.
TEST(ID3v2ReadTag, DecodesUtf16CommentWithDescription) {
  const std::string noDescription =
      Bytes({1, 'e', 'n', 'g', 0xFF, 0xFE, 0, 0, 0xFF, 0xFE, 'H', 0, 'i', 0, 0, 0});
  const std::string withDescription =
      Bytes({1, 'e', 'n', 'g', 0xFF, 0xFE, 'd', 0, 0, 0, 0xFE, 0xFF, 0, 'H', 0, 'i', 0, 0});
  EXPECT_EQ(ReadFrom(Tag(3, Frame23("COMM", noDescription))).Tag.Comment, "Hi");
  EXPECT_EQ(ReadFrom(Tag(3, Frame23("COMM", withDescription))).Tag.Comment, "Hi");
}

// The slash and the parentheses are looked for in the decoded text; in the raw bytes zeros stand
// between the characters. For "(1)P" the text behind the number wins over the table's name.
TEST(ID3v2ReadTag, Utf16TrackAndGenreAreReadAfterDecoding) {
  const TRead read = ReadFrom(
      Tag(3, Frame23("TRCK", Bytes({1, 0xFF, 0xFE, '3', 0, '/', 0, '9', 0, 0, 0})) +
                 Frame23("TCON", Bytes({1, 0xFF, 0xFE, '(', 0, '1', 0, ')', 0, 'P', 0, 0, 0}))));
  EXPECT_EQ(read.Tag.Track, 3);
  EXPECT_EQ(read.Tag.Genre, "P");
}

// Zero bytes between values stay in the result, so joining them is not done here. In the third
// case the second value has its own mark, which switches the byte order and does not appear in the
// text. "Hello" keeps its first letter because 'H' is no known encoding.
TEST(DecodeTextFrame, DecodesEachEncodingAndKeepsZeroBytes) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {std::string("\0a\0b", 4), std::string("a\0b", 3)},
      {Bytes({1, 0xFF, 0xFE, 'a', 0, 0, 0, 0xFE, 0xFF, 0, 'b'}), std::string("a\0b", 3)},
      {Bytes({1, 'a', 0, 'b', 0}), "ab"},          // no mark: little-endian
      {Bytes({1, 0xFF, 0xFE, 'a', 0, 'b'}), "a"},  // an odd last byte is dropped
      {Bytes({2, 0xD8, 0x3D, 0xDE, 0x00}), "\xF0\x9F\x98\x80"},
      {Bytes({3, 'o', 0xC3}), "o\xEF\xBF\xBD"},  // malformed UTF-8 becomes U+FFFD
      {"Hello", "Hello"},                        // an unknown encoding byte is no encoding byte
  };
  for (const auto& [data, text] : cases) EXPECT_EQ(DecodeTextFrame(data), text);
}

TEST(DecodeCommentFrame, GivesItsTextAlone) {
  EXPECT_EQ(DecodeCommentFrame(std::string("\0engd\0t", 7)), "t");
  // The literal is split after the escape, since the 'e' of "eng" is a hexadecimal digit.
  EXPECT_EQ(DecodeCommentFrame(std::string("\x03"
                                           "eng\0\xC3\xA9",
                                           7)),
            "\xC3\xA9");
  EXPECT_EQ(DecodeCommentFrame(std::string("\0engd", 5)), "");
  EXPECT_EQ(DecodeCommentFrame(std::string("\0eng", 4)), "");
  EXPECT_EQ(DecodeCommentFrame(""), "");
}

// ---- Reads ----

TEST(ID3v2ReadTag, TagInTheHeadCostsOneReadAndTheAudioIsNeverRead) {
  TTempFolder folder;
  const std::string path = folder / "song.mp3";
  WriteFileBytes(path, Tag(3, SevenFrames23(), 500) + Audio(200000));
  test::TFaultScope faults;
  // Counting starts after the file is written, so just the work of ReadTag is counted. One read
  // has to serve for the header and the frames together.
  faults.StartCounting();
  TID3v2 tag;
  tag.ReadTag(path);
  EXPECT_EQ(platform::CallCount(platform::TOperation::Read), 1);
  EXPECT_EQ(platform::CallCount(platform::TOperation::Open), 1);
  faults.Clear();
  EXPECT_EQ(tag.Comment, "Nice");
}

// The 10000 bytes of the picture push the artist frame beyond the first read, so the walk has to
// skip the picture and go back to the file for what follows.
TEST(ID3v2ReadTag, FramesBeyondTheHeadAreReadFromTheFile) {
  const std::string picture = Frame23("APIC", std::string(10000, 'p'));
  const std::string frames =
      Frame23("TIT2", Latin1Text("Song")) + picture + Frame23("TPE1", Latin1Text("Band"));
  const TRead read = ReadFrom(Tag(3, frames, 100) + Audio(1000));
  EXPECT_EQ(read.Tag.Title, "Song");
  EXPECT_EQ(read.Tag.Artist, "Band");
}

// The first read holds the title and the second one, needed for the artist, fails. The result is
// still true, since an error during the walk just ends it and the values found so far are kept.
TEST(ID3v2ReadTag, ReadErrorInsideTheWalkKeepsWhatCameBefore) {
  TTempFolder folder;
  const std::string path = folder / "song.mp3";
  const std::string frames = Frame23("TIT2", Latin1Text("Song")) +
                             Frame23("APIC", std::string(10000, 'p')) +
                             Frame23("TPE1", Latin1Text("Band"));
  WriteFileBytes(path, Tag(3, frames));
  test::TFaultScope faults;
  faults.FailNthCall(platform::TOperation::Read, 2, EIO);
  TID3v2 tag;
  EXPECT_TRUE(tag.ReadTag(path));
  faults.Clear();
  EXPECT_EQ(tag.Title, "Song");
  EXPECT_EQ(tag.Artist, "");
}

// ---- Routines ----

TEST(TagSizeOf, AddsTheHeaderAndRefusesMoreThanTheFile) {
  TagInfo info;
  info.Header = {'I', 'D', '3', 3, 0, 0, 0x01, 0x02, 0x03, 0x04};
  const std::int32_t size = (1 << 21) + (2 << 14) + (3 << 7) + 4 + 10;
  info.FileSize = size;
  EXPECT_EQ(TagSizeOf(info), size);
  info.FileSize = size - 1;
  EXPECT_EQ(TagSizeOf(info), 0);
  info.Header[6] = info.Header[7] = info.Header[8] = info.Header[9] = 0xFF;
  // Cut to 32 bits this file size would be negative, and the tag would be refused as larger than
  // its file.
  info.FileSize = std::int64_t{3} << 31;  // a file over 2 GiB does not wrap the comparison
  EXPECT_EQ(TagSizeOf(info), 255 * ((1 << 21) + (1 << 14) + (1 << 7) + 1) + 10);
}

// The swap does not depend on the machine's byte order, and doing it twice gives the first value
// back.
TEST(BigEndian32, ReversesTheFourBytes) {
  EXPECT_EQ(BigEndian32(0x01020304u), 0x04030201u);
  EXPECT_EQ(BigEndian32(BigEndian32(0xDEADBEEFu)), 0xDEADBEEFu);
}

// An identifier must match in length and case: neither the prefix "TIT" nor "TALBX" may fill a
// slot. The 2.4 identifier "TDRC" is not known here, so the year's slot stays empty.
TEST(StoreFrameValue, FillsTheSlotOfAVersion23IdentifierOnly) {
  TagInfo info;
  StoreFrameValue("TALB", "album", info);
  StoreFrameValue("talb", "lower", info);
  StoreFrameValue("TDRC", "2004", info);
  StoreFrameValue("COMM", "comment", info);
  for (const char* id : {"XTALB", "TALBX", "TAL", "TIT", ""}) StoreFrameValue(id, id, info);
  EXPECT_EQ(info.Values[kAlbumSlot], "album");
  EXPECT_EQ(info.Values[kCommentSlot], "comment");
  EXPECT_EQ(info.Values[kYearSlot], "");
  EXPECT_EQ(info.Values[kTitleSlot], "");
}

// The number comes back whole; 300 and -1 are cut to 8 bits later, when the tag is filled.
// Whitespace around the whole text is ignored, but "3 /12" leaves "3 " at the slash, which is no
// number.
TEST(TrackFromText, CutsAtTheSlashAndReadsAWholeNumber) {
  const std::pair<const char*, int> cases[] = {{"3/12", 3}, {"12", 12},  {" 7 ", 7}, {"3 /12", 0},
                                               {"/12", 0},  {"", 0},     {"A1", 0},  {"-1", -1},
                                               {"$0A", 10}, {"300", 300}};
  for (const auto& [text, track] : cases) EXPECT_EQ(TrackFromText(text), track) << text;
}

// A number alone, or alone in one pair of parentheses, is looked up in the table. Otherwise what
// follows the last parenthesis counts and may itself be a number: "(1) 2 " leaves 2, "Country".
// Beyond the table "148" stays as text, while "(148)" has nothing behind it and gives an empty
// genre.
TEST(GenreFromText, NamesATableIndexAndOtherwiseDropsEverythingUpToTheLastParenthesis) {
  const std::pair<const char*, const char*> cases[] = {
      {"(17)Rock", "Rock"}, {"Rock", "Rock"},    {"(17)", "Rock"},       {" (0) ", "Blues"},
      {"17", "Rock"},       {"147", "Synthpop"}, {"017", "Rock"},        {"(147)", "Synthpop"},
      {"(148)", ""},        {"148", "148"},      {"(17) Rock", " Rock"}, {" (1)(2)x ", "x"},
      {"(1)(2)", ""},       {"1700", "1700"},    {"-1", "-1"},           {"( 17)", ""},
      {"(x)", ""},          {"()", ""},          {"(a)17", "Rock"},      {"(1) 2 ", "Country"}};
  for (const auto& [text, genre] : cases) EXPECT_EQ(GenreFromText(text), genre) << text;
}

// Of a genre of several values each is read as one genre alone; the others stay as they stand,
// and a genre read reads again the same.
TEST(GenreFromText, NamesEachNumberAmongSeveralValues) {
  const std::pair<const char*, const char*> cases[] = {
      {"17/Pop", "Rock/Pop"},       {"Pop/17", "Pop/Rock"},
      {"(17)/(13)", "Rock/Pop"},    {"(17)Rock/Pop", "Rock/Pop"},
      {"AC/DC", "AC/DC"},           {" 17 / Pop ", "Rock/ Pop"},
      {"Rock/148", "Rock/148"},     {"Drum & Bass/(0)", "Drum & Bass/Blues"},
      {"Pop/(1)\n 202", "Pop/202"}, {"Pop/(x) Rock", "Pop/Rock"}};
  for (const auto& [text, genre] : cases) {
    EXPECT_EQ(GenreFromText(text), genre) << text;
    // Reading a result again must change nothing. "Pop/(1)\n 202" has to give "Pop/202" with the
    // whitespace gone, as 202 is a number without a name and would otherwise be trimmed on the
    // second reading.
    EXPECT_EQ(GenreFromText(genre), genre) << "read again: " << text;
  }
}

TEST(ID3v2ReadTag, SeveralGenreValuesOfVersion24AreEachNamed) {
  // The zero bytes between the values become slashes before the genres are named, so "17/Pop/(13)"
  // gives "Rock/Pop/Pop"; a name that comes twice is kept twice. The literal is split so that "17"
  // does not join the escape.
  const TRead read = ReadFrom(Tag(4, Frame24("TCON", std::string("\x03"
                                                                 "17\0Pop\0(13)",
                                                                 12))));
  EXPECT_EQ(read.Tag.Genre, "Rock/Pop/Pop");
}

TEST(ReadFrames, GivesTheDataOfEachFrameWholeAndLeavesOtherSlots) {
  TTempFolder folder;
  const std::string path = folder / "song.mp3";
  const std::string longTitle = Latin1Text(std::string(300, 't'));
  WriteFileBytes(path, Tag(3, Frame23("TIT2", longTitle) + Frame23("TPE1", Latin1Text("Band")) +
                                  Frame23("TPE1", Latin1Text("Later"))) +
                           Audio(10));
  platform::TFileReader file;
  // Open gives a value that tests as false when it succeeds.
  ASSERT_FALSE(file.Open(path));
  TagInfo info;
  info.Values[kCommentSlot] = "kept";
  // Has to come before ReadFrames: it fills the header and the file size from which the tag's size
  // is worked out.
  ASSERT_TRUE(ProbeHeader(file, info));
  ReadFrames(file, info);
  // The slots hold raw frame data with the encoding byte still in front; decoding comes later.
  // Slots without a frame are not cleared, so whoever calls this must start from an empty TagInfo
  // to avoid old values.
  EXPECT_EQ(info.Values[kTitleSlot], longTitle);
  EXPECT_EQ(info.Values[kArtistSlot], Latin1Text("Later"));
  EXPECT_EQ(info.Values[kAlbumSlot], "");
  EXPECT_EQ(info.Values[kCommentSlot], "kept");
}

TEST(ProbeHeader, FillsHeaderAndSize) {
  TTempFolder folder;
  const std::string path = folder / "song.mp3";
  const std::string bytes = Tag(3, SevenFrames23()) + Audio(10);
  WriteFileBytes(path, bytes);
  TagInfo info;
  EXPECT_TRUE(ProbeHeader(path, info));
  EXPECT_EQ(std::string(info.Header.begin(), info.Header.end()), bytes.substr(0, 10));
  EXPECT_EQ(info.FileSize, static_cast<std::int64_t>(bytes.size()));
  // Three bytes are the right identifier but no whole header, so the probe fails, just as it does
  // for a missing file.
  WriteFileBytes(path, "ID3");
  EXPECT_FALSE(ProbeHeader(path, info));
  EXPECT_FALSE(ProbeHeader(folder / "missing.mp3", info));
}

}  // namespace
}  // namespace sorrelwright
