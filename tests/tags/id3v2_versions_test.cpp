// The versions 2.2 and 2.4 of the tag, and what the reader makes of other versions; extended
// headers and unsynchronisation.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "id3v2_read_checks.h"
#include "tags/id3v2.h"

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

TEST(ID3v2ReadTag, Version22FillsTheSameFields) {
  // TIT comes last and is the beginning of the later versions' TIT2, so a reader that compared
  // identifiers loosely would replace the title with its text.
  const std::string frames =
      Frame22("TT2", Latin1Text("Title")) + Frame22("TP1", Latin1Text("Artist \xE9")) +
      Frame22("TAL", Latin1Text("Album")) + Frame22("TRK", Latin1Text("4/9")) +
      Frame22("TYE", Latin1Text("1998")) + Frame22("TCO", Latin1Text("(18)")) +
      Frame22("COM", std::string("\0eng\0Twenty-two", 16)) +
      Frame22("TIT", Latin1Text("not a 2.2 title"));
  const TRead read = ReadFrom(Tag(2, frames, 64) + Audio(100));
  const TID3v2& tag = read.Tag;
  EXPECT_EQ(tag.Version, 2);
  // 74 is the 64 bytes of padding plus the 10-byte tag header; the audio behind the tag is not
  // counted.
  EXPECT_EQ(tag.TagSize, static_cast<std::int32_t>(frames.size() + 74));
  EXPECT_EQ(tag.Title, "Title");
  EXPECT_EQ(tag.Artist, "Artist \xC3\xA9");
  EXPECT_EQ(tag.Album, "Album");
  EXPECT_EQ(tag.Track, 4);
  EXPECT_EQ(tag.Year, "1998");
  EXPECT_EQ(tag.Genre, "Techno");
  // The length 16 given for the COM data takes in the literal's own closing zero byte, so the
  // value must also come back without a trailing zero.
  EXPECT_EQ(tag.Comment, "Twenty-two");
}

TEST(ID3v2ReadTag, Version22CompressedTagGivesNoValues) {
  // In version 2.2 the flag 0x40 marks the whole tag as compressed; from 2.3 on the same bit
  // announces an extended header, so the version has to be known before the flag is read.
  const TRead read = ReadFrom(Tag(2, Frame22("TT2", Latin1Text("Title")), 0, 0x40));
  EXPECT_TRUE(read.Tag.HasTag);
  ExpectNoValues(read.Tag);
}

TEST(ID3v2ReadTag, Version24FillsTheSameFieldsWithSyncsafeSizes) {
  const std::string longTitle(200, 't');  // a size of 201: stored as 01 49, not 00 C9
  // The TPE1 literal is split after \x9C because a hex escape swallows every hex digit behind it,
  // and b and e are hex digits. TYER stands after TDRC, so taking the last year found would give
  // 1900.
  const std::string frames =
      Frame24("TIT2", Latin1Text(longTitle)) +
      Frame24("TPE1", std::string("\x03\xC3\x9C"
                                  "ber\0Zwei",
                                  11)) +
      Frame24("TALB", Latin1Text("Album")) + Frame24("TRCK", Latin1Text("8")) +
      Frame24("TDRC", Latin1Text("2008-05-06")) + Frame24("TYER", Latin1Text("1900")) +
      Frame24("TCON", Latin1Text("Rock")) + Frame24("COMM", std::string("\0eng\0Four", 9));
  const TRead read = ReadFrom(Tag(4, frames, 20) + Audio(50));
  const TID3v2& tag = read.Tag;
  EXPECT_EQ(tag.Version, 4);
  EXPECT_EQ(tag.Title, longTitle);
  EXPECT_EQ(tag.Artist,
            "\xC3\x9C"
            "ber/Zwei");  // several values, joined
  EXPECT_EQ(tag.Album, "Album");
  EXPECT_EQ(tag.Track, 8);
  EXPECT_EQ(tag.Year, "2008");  // from the recording time, not from a stray TYER
  EXPECT_EQ(tag.Genre, "Rock");
  EXPECT_EQ(tag.Comment, "Four");
}

TEST(ID3v2ReadTag, Version24SkipsCompressedAndEncryptedFrames) {
  // 0x0009 is compression (0x08) with a data-length indicator (0x01), and 0x0004 is encryption.
  // The readable album behind them shows that a skipped frame is stepped over by its size and does
  // not end the walk.
  const std::string frames = Frame24("TIT2", Latin1Text("Packed"), 0x0009) +
                             Frame24("TPE1", Latin1Text("Secret"), 0x0004) +
                             Frame24("TALB", Latin1Text("Album"));
  const TRead read = ReadFrom(Tag(4, frames));
  EXPECT_EQ(read.Tag.Title, "");
  EXPECT_EQ(read.Tag.Artist, "");
  EXPECT_EQ(read.Tag.Album, "Album");
}

TEST(ID3v2ReadTag, Version24HonoursDataLengthGroupAndFrameUnsynchronisation) {
  // Data-length indicator (flag 0x01) before the text; group byte (0x40) before that.
  const std::string withLength = test::SyncSafe32(6) + Latin1Text("Title");
  // The length covers the encoding byte and the text, 1 + 6 = 7, but neither itself nor the group
  // byte before it.
  const std::string grouped = std::string("\x81") + test::SyncSafe32(7) + Latin1Text("Artist");
  // Unsynchronised (0x02): FF E0 stored as FF 00 E0.
  const std::string unsynced = Bytes({0, 'A', 0xFF, 0x00, 0xE0, 'Z'});
  const std::string frames = Frame24("TIT2", withLength, 0x0001) +
                             Frame24("TPE1", grouped, 0x0041) + Frame24("TALB", unsynced, 0x0002);
  const TRead read = ReadFrom(Tag(4, frames));
  EXPECT_EQ(read.Tag.Title, "Title");
  EXPECT_EQ(read.Tag.Artist, "Artist");
  EXPECT_EQ(read.Tag.Album, "A\xC3\xBF\xC3\xA0Z");
}

// The data-length indicator must be stepped over, not merely trimmed away: before a UTF-8 value its
// bytes would become the encoding byte, and a length of 33 or more ends in a printable byte.
TEST(ID3v2ReadTag, Version24DataLengthIndicatorIsSkippedBeforeAnyValue) {
  const std::string utf8Title =
      "\xC3\x9C"
      "ber Stra\xC3\x9F"
      "e";  // "Über Straße"
  const std::string longArtist(40, 'a');
  // Each length counts the encoding byte: 1 + 13 bytes of UTF-8 make 14, and 1 + 2 for the byte
  // order mark + 8 make 11. The artist's 41 is stored as 00 00 00 29, whose last byte is a
  // printable ')'.
  const std::string frames =
      Frame24("TIT2", test::SyncSafe32(14) + std::string("\x03") + utf8Title, 0x0001) +
      Frame24("TPE1", test::SyncSafe32(41) + Latin1Text(longArtist), 0x0001) +
      Frame24("TALB",
              test::SyncSafe32(11) + std::string("\x01\xFF\xFE"
                                                 "A\0l\0b\0m\0",
                                                 11),
              0x0001);
  const TRead read = ReadFrom(Tag(4, frames));
  EXPECT_EQ(read.Tag.Title, utf8Title);
  EXPECT_EQ(read.Tag.Artist, longArtist);
  EXPECT_EQ(read.Tag.Album, "Albm");
}

TEST(ID3v2ReadTag, Version24TagUnsynchronisationUndoesEveryFrame) {
  // Only the tag's flag 0x80 is set, not the flags of the frames. In version 2.4 a frame's size
  // counts the stored bytes, here 4 for the title, so the frames are split first and each is
  // restored afterwards. Restoring the whole tag first would move TPE1 one byte forward, and
  // "Band" would be missed.
  const std::string frames =
      Frame24("TIT2", Bytes({0, 0xFF, 0x00, 0xE0})) + Frame24("TPE1", Latin1Text("Band"));
  const TRead read = ReadFrom(Tag(4, frames, 0, 0x80));
  EXPECT_EQ(read.Tag.Title, "\xC3\xBF\xC3\xA0");
  EXPECT_EQ(read.Tag.Artist, "Band");
}

TEST(ID3v2ReadTag, Version23SkipsCompressedAndEncryptedFramesAndGroupBytes) {
  // In version 2.3 the flags sit on other bits than in 2.4: 0x80 is compression, 0x40 encryption
  // and 0x20 grouping. The group byte 0x90 precedes the encoding byte and would be taken for it if
  // it were left in place.
  const std::string frames = Frame23("TIT2", std::string("\0\0\0\x09xyzzy", 9), 0x0080) +
                             Frame23("TPE1", Latin1Text("Secret"), 0x0040) +
                             Frame23("TALB", "\x90" + Latin1Text("Album"), 0x0020);
  const TRead read = ReadFrom(Tag(3, frames));
  EXPECT_EQ(read.Tag.Title, "");
  EXPECT_EQ(read.Tag.Artist, "");
  EXPECT_EQ(read.Tag.Album, "Album");
}

TEST(ID3v2ReadTag, OtherVersionsArePresentWithoutValues) {
  for (int version : {0, 1, 5, 255}) {
    // The frames are readable ones in the 2.3 layout, so empty values come from the version number
    // and not from bad data.
    const TRead read = ReadFrom(Tag(static_cast<std::uint8_t>(version), SevenFrames23()));
    EXPECT_TRUE(read.Tag.HasTag);
    EXPECT_EQ(read.Tag.Version, version);
    EXPECT_GT(read.Tag.TagSize, 10);
    ExpectNoValues(read.Tag);
  }
}

// ---- Extended header and unsynchronisation ----

TEST(ID3v2ReadTag, ExtendedHeaderIsSkippedBySize) {
  // The 2.3 size leaves out its own four bytes: 10 means that 14 bytes are passed over.
  const std::string ext23 = Bytes({0, 0, 0, 10, 0x80, 0, 0, 0, 1, 0, 0xF7, 0x1A, 0xEE, 0xF0});
  EXPECT_EQ(ReadFrom(Tag(3, ext23 + SevenFrames23(), 10, 0x40)).Tag.Title, "Song");
  // The 2.4 size is syncsafe and includes itself: 6 means the four size bytes and two more. Using
  // the 2.3 rule here would start the walk four bytes too late, inside the TIT2 frame.
  const std::string ext24 = test::SyncSafe32(6) + Bytes({1, 0});
  EXPECT_EQ(ReadFrom(Tag(4, ext24 + Frame24("TIT2", Latin1Text("Song")), 0, 0x40)).Tag.Title,
            "Song");
}

TEST(ID3v2ReadTag, ExtendedHeaderBeyondTheTagGivesNoValues) {
  // Read as a size, these bytes are 0x1000, or 4096, which is more than the tag holds.
  const std::string ext = Bytes({0, 0, 0x10, 0});
  const TRead read = ReadFrom(Tag(3, ext + SevenFrames23(), 0, 0x40));
  EXPECT_TRUE(read.Tag.HasTag);
  ExpectNoValues(read.Tag);
}

TEST(ID3v2ReadTag, UnsynchronisedTagIsReadAfterUndoingIt) {
  // Frame sizes count the restored bytes; the header's size counts the stored ones.
  const std::string title = Frame23("TIT2", Bytes({0, 'A', 0xFF, 0xE0, 'B'}));
  const std::string artist = Frame23("TPE1", Bytes({0, 0xFF, 0xFF, 'C'}));
  auto unsync = [](const std::string& in) {
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
      out.push_back(in[i]);
      // A zero goes in after FF when the next byte is E0 or above, which would look like an audio
      // sync, or is itself zero, which undoing would otherwise remove. An FF at the very end gets
      // one too, as nothing inside the tag separates it from what follows.
      if (static_cast<unsigned char>(in[i]) == 0xFF &&
          (i + 1 == in.size() || static_cast<unsigned char>(in[i + 1]) >= 0xE0 || in[i + 1] == 0)) {
        out.push_back('\0');
      }
    }
    return out;
  };
  const std::string stored = unsync(title + artist);
  // One zero is added between FF and E0 in the title and one between the two FF bytes of the
  // artist; the second FF is followed by 'C' and needs none. This makes sure the data really
  // exercises the undoing.
  ASSERT_EQ(stored.size(), title.size() + artist.size() + 2);
  const TRead read = ReadFrom(Tag(3, stored, 0, 0x80) + Audio(100));
  EXPECT_EQ(read.Tag.TagSize, static_cast<std::int32_t>(stored.size() + 10));
  // Cutting the stored bytes by the title's size of 5 would end at E0, lose the 'B' and start the
  // next frame header one byte early.
  EXPECT_EQ(read.Tag.Title,
            "A\xC3\xBF\xC3\xA0"
            "B");
  EXPECT_EQ(read.Tag.Artist,
            "\xC3\xBF\xC3\xBF"
            "C");
}

TEST(ID3v2ReadTag, UnsynchronisedTagStopsAtItsOwnEnd) {
  const std::string title = Frame23("TIT2", Latin1Text("Song"));
  // The header's size covers the title frame alone, so the artist frame lies just past the tag's
  // end. Neither frame contains FF, so the stored and restored lengths are equal, and only the end
  // of the tag keeps "Outside" from being read.
  const std::string bytes = test::TagHeader(3, 0x80, static_cast<std::uint32_t>(title.size())) +
                            title + Frame23("TPE1", Latin1Text("Outside"));
  const TRead read = ReadFrom(bytes);
  EXPECT_EQ(read.Tag.Title, "Song");
  EXPECT_EQ(read.Tag.Artist, "");
}

TEST(ID3v2ReadTag, UnsynchronisedTagEndingInAnEmptyFrameIsRead) {
  // The empty frame's data begins exactly where the restored bytes end.
  const std::string frames = Frame23("TIT2", Latin1Text("Song")) + Frame23("TRCK", "");
  const TRead read = ReadFrom(Tag(3, frames, 0, 0x80) + Audio(100));
  EXPECT_EQ(read.Tag.Title, "Song");
  // An empty track frame leaves the number at 0 and does not cost the tag its other values.
  EXPECT_EQ(read.Tag.Track, 0);
}

}  // namespace
}  // namespace sorrelwright
