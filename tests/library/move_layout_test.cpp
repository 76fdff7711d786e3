/*
 * Pins the names of the move layouts and the lookups that turn a word or a key back into its
 * layout, both ways for each layout.
 */
#include "library/move_layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace sorrelwright {
namespace {

// The words are what users type and what settings files already hold: they must not change.
struct TLayoutNameCase {
  TMoveLayout Layout;
  std::string_view Word;
  std::string_view Key;
  std::string_view Caption;
};

const TLayoutNameCase kLayoutNames[] = {
    {TMoveLayout::GenreArtistAlbum, "genre", "genre-artist-album", "Genre \\ Artist \\ Album"},
    {TMoveLayout::ArtistAlbum, "artist", "artist-album", "Artist \\ Album"},
};

TEST(MoveLayoutNames, EachLayoutKeepsItsWordKeyAndCaption) {
  for (const TLayoutNameCase& expected : kLayoutNames) {
    const TMoveLayoutName& name = MoveLayoutName(expected.Layout);
    EXPECT_EQ(name.Layout, expected.Layout);
    EXPECT_EQ(name.Word, expected.Word);
    EXPECT_EQ(name.Key, expected.Key);
    EXPECT_EQ(name.Caption, expected.Caption);
    // The way back from the text must reach the same layout, so no two layouts can share a word or
    // a key.
    EXPECT_EQ(MoveLayoutOfWord(expected.Word), expected.Layout) << expected.Word;
    EXPECT_EQ(MoveLayoutOfKey(expected.Key), expected.Layout) << expected.Key;
  }
}

TEST(MoveLayoutNames, TheWindowListsGenreFirst) {
  // Stops the test before the indexing below if an entry is missing; a new layout has to be added
  // here and in the table above.
  ASSERT_EQ(std::size(kMoveLayouts), 2u);
  EXPECT_EQ(kMoveLayouts[0].Layout, TMoveLayout::GenreArtistAlbum);
  EXPECT_EQ(kMoveLayouts[1].Layout, TMoveLayout::ArtistAlbum);
}

TEST(MoveLayoutNames, OtherTextsFindNoLayout) {
  // Matching is exact in case and blanks, and the two kinds do not mix: "artist-album" is a key
  // but no word.
  for (const std::string_view text : {"", "Genre", "album", " artist", "artist-album"}) {
    EXPECT_EQ(MoveLayoutOfWord(text), std::nullopt) << "word '" << text << "'";
  }
  for (const std::string_view text : {"", "genre", "artist", "Artist-Album"}) {
    EXPECT_EQ(MoveLayoutOfKey(text), std::nullopt) << "key '" << text << "'";
  }
}

}  // namespace
}  // namespace sorrelwright
