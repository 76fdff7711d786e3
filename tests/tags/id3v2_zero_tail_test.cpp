// The fields read from frames whose data ends in zero bytes, in each encoding: each field is the
// trimmed decoding of the frame's data followed by zero bytes, however its text ends.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures.h"
#include "tags/id3v2.h"
#include "tags/id3v2_frames.h"
#include "text/text.h"

namespace sorrelwright {
namespace {

using test::Bytes;
using test::Frame23;
using test::Tag;
using test::TTempFolder;
using test::WriteFileBytes;

// Two zeros are the width of one UTF-16 unit, so a lone last byte finds its partner: 'A' 0 'B'
// becomes 'A' 0 'B' 0 0, which decodes to "AB" with one zero left over.
std::string Padded(std::string data) {
  return data + std::string(2, '\0');
}

TID3v2 ReadTitleAndComment(const std::string& title, const std::string& comment) {
  TTempFolder folder;
  const std::string path = folder / "song.mp3";
  // The frames are written without the padding. The title's data is followed directly by the
  // comment frame, and the tag by nonzero 0x55 bytes, so the reader cannot find the zeros of the
  // expected result in the file.
  WriteFileBytes(
      path, Tag(3, Frame23("TIT2", title) + Frame23("COMM", comment)) + std::string(64, '\x55'));
  TID3v2 tag;
  EXPECT_TRUE(tag.ReadTag(path));
  return tag;
}

// Data is the frame's content without the padding. Expected is the trimmed decoding, in which
// zeros between values are still present.
struct TZeroTailCase {
  const char* Name;
  std::string Data;
  std::string Expected;
};

TEST(ID3v2ZeroTail, TitleIsTheTrimmedDecodingOfThePaddedData) {
  const TZeroTailCase cases[] = {
      {"Latin-1 ending in zeros", std::string("\0Song\0\0\0", 8), "Song"},
      {"only zeros", std::string(5, '\0'), ""},
      {"UTF-16 whose last byte pairs with the padding", Bytes({1, 0xFF, 0xFE, 'A', 0, 'B'}), "AB"},
      {"UTF-16 two strings then zero pairs",
       Bytes({1, 0xFF, 0xFE, 'a', 0, 0, 0, 0xFF, 0xFE, 'b', 0, 0, 0, 0, 0}),
       std::string("a\0b", 3)},
      {"UTF-16 big-endian then zeros", Bytes({2, 0, 'x', 0, 'y', 0, 0, 0}), "xy"},
      {"UTF-16 high surrogate before zeros", Bytes({1, 0xFF, 0xFE, 0x3D, 0xD8, 0, 0}),
       "\xEF\xBF\xBD"},
      {"UTF-16 a zero high byte before the end", Bytes({1, 0xFF, 0xFE, 0, 'a', 0}), "\xE6\x84\x80"},
      {"UTF-8 cut sequence before zeros", Bytes({3, 'o', 0xC3, 0, 0}), "o\xEF\xBF\xBD"},
      {"unknown encoding byte", std::string("Hello\0\0", 7), "Hello"},
      {"UTF-16 longer than the 250 bytes of the earlier reader",
       [] {
         // 150 units of two bytes make 300 bytes of text. The explicit length 2 keeps the zero
         // that a plain literal would lose.
         std::string data = Bytes({1, 0xFF, 0xFE});
         for (int i = 0; i < 150; ++i) data += std::string("z\0", 2);
         return data;
       }(),
       std::string(150, 'z')},
  };
  // Every row is checked twice, by decoding the padded data directly and by reading a whole file.
  // In the high surrogate row, D83D meets a zero unit instead of its low half and becomes U+FFFD.
  for (const auto& row : cases) {
    EXPECT_EQ(Trim(DecodeTextFrame(Padded(row.Data))), row.Expected) << row.Name;
    // The title joins the values that zero bytes keep apart.
    std::string title = row.Expected;
    // "a\0b" is expected as "a/b" from the tag, while the decoder alone keeps the zero.
    std::replace(title.begin(), title.end(), '\0', '/');
    EXPECT_EQ(ReadTitleAndComment(row.Data, std::string("\0eng", 4)).Title, title) << row.Name;
  }
}

TEST(ID3v2ZeroTail, CommentIsTheTrimmedDecodingOfThePaddedData) {
  // The last row holds two bytes; padding makes them four, just the encoding byte and the three of
  // the language, which leaves no text. The UTF-16 rows need a zero pair, not a single zero, to
  // end the description.
  const TZeroTailCase cases[] = {
      {"Latin-1 description and text", std::string("\0engd\0t\0\0", 9), "t"},
      {"UTF-16 description and text",
       Bytes({1, 'e', 'n', 'g', 0xFF, 0xFE, 'd', 0, 0, 0, 0xFF, 0xFE, 't', 0, 0, 0}), "t"},
      {"UTF-16 text whose last byte pairs with the padding",
       Bytes({1, 'e', 'n', 'g', 0, 0, 0xFF, 0xFE, 'o', 0, 'k'}), "ok"},
      {"shorter than its language", Bytes({0, 'e'}), ""},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(Trim(DecodeCommentFrame(Padded(row.Data))), row.Expected) << row.Name;
    // The title is a fixed "T", so the rows differ only in the comment, whose description must not
    // appear in the value.
    EXPECT_EQ(ReadTitleAndComment(std::string("\0T", 2), row.Data).Comment, row.Expected)
        << row.Name;
  }
}

}  // namespace
}  // namespace sorrelwright
