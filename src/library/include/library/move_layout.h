// The mover's two folder layouts by their names: the command line's word, the key the window's
// settings file stores, and the window's caption. The window's choice lists them in this order.
#pragma once

#include <optional>
#include <string_view>

#include "library/mover.h"

namespace sorrelwright {

struct TMoveLayoutName {
  TMoveLayout Layout;
  std::string_view Word;     // --layout of the command line
  std::string_view Key;      // the settings file's value
  std::string_view Caption;  // the window's radio item
};

inline constexpr TMoveLayoutName kMoveLayouts[] = {
    {TMoveLayout::GenreArtistAlbum, "genre", "genre-artist-album", "Genre \\ Artist \\ Album"},
    {TMoveLayout::ArtistAlbum, "artist", "artist-album", "Artist \\ Album"},
};

const TMoveLayoutName& MoveLayoutName(TMoveLayout layout);
// The layout with this command-line word, or with this settings key; none for any other text.
std::optional<TMoveLayout> MoveLayoutOfWord(std::string_view word);
std::optional<TMoveLayout> MoveLayoutOfKey(std::string_view key);

}  // namespace sorrelwright
