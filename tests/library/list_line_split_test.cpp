// Splitting a list line without copies: the fields are views into the line, the track as stored.
#include <gtest/gtest.h>

#include "library/list_line.h"

namespace sorrelwright {
namespace {

TEST(SplitListLine, FieldsAreViewsIntoTheLineAndTheTrackStaysAsStored) {
  const std::string line =
      "/m/a.mp3\x01"
      "Artist\x02Title\x03"
      "Album\x04Genre\x05"
      "007";
  const TListLineFields fields = SplitListLine(line);
  EXPECT_EQ(fields.FileName, "/m/a.mp3");
  EXPECT_EQ(fields.Artist, "Artist");
  EXPECT_EQ(fields.Title, "Title");
  EXPECT_EQ(fields.Album, "Album");
  EXPECT_EQ(fields.Genre, "Genre");
  EXPECT_EQ(fields.Track, "007");
  // The path fills bytes 0 to 7 and the 0x01 is byte 8, so the artist starts at offset 9.
  // Comparing addresses proves that the views point into line, which therefore has to outlive
  // fields.
  EXPECT_EQ(fields.Artist.data(), line.data() + 9);
  EXPECT_EQ(fields.Track.data(), line.data() + line.size() - 3);
}

TEST(SplitListLine, AMissingSeparatorLeavesTheRestToTheNextField) {
  // No 0x02 follows, so the artist stays empty and "rest" passes unchanged through each later
  // search until the track takes it.
  const TListLineFields fields = SplitListLine("/a.mp3\x01rest");
  EXPECT_EQ(fields.FileName, "/a.mp3");
  EXPECT_EQ(fields.Artist, "");
  EXPECT_EQ(fields.Genre, "");
  EXPECT_EQ(fields.Track, "rest");
}

TEST(DecodedTrack, OneToNineGetTwoDigitsAndAnythingElseStaysAsStored) {
  const struct {
    std::string_view Stored;
    std::string_view Expected;
  } cases[] = {{"1", "01"},  {"9", "09"}, {"007", "07"}, {"+7", "07"}, {"0", "0"},
               {"10", "10"}, {"", ""},    {"x", "x"},    {"-3", "-3"}, {"255", "255"}};
  for (const auto& row : cases) {
    // "9" holds no "09" to point at, so the result may refer to digits, which must live until the
    // comparison is done.
    std::array<char, 2> digits{};
    EXPECT_EQ(DecodedTrack(row.Stored, digits), row.Expected) << row.Stored;
  }
}

}  // namespace
}  // namespace sorrelwright
