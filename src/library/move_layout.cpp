/*
 * Finds entries of the table kMoveLayouts by layout, word or key; the two text searches share one
 * helper.
 */
#include "library/move_layout.h"

namespace sorrelwright {

namespace {

// `field` selects which text of an entry is compared. The match is exact, case included, and the
// first entry that fits wins.
std::optional<TMoveLayout> FindLayout(std::string_view TMoveLayoutName::*field,
                                      std::string_view text) {
  for (const TMoveLayoutName& name : kMoveLayouts) {
    if (name.*field == text) return name.Layout;
  }
  return std::nullopt;
}

}  // namespace

const TMoveLayoutName& MoveLayoutName(TMoveLayout layout) {
  for (const TMoveLayoutName& name : kMoveLayouts) {
    if (name.Layout == layout) return name;
  }
  return kMoveLayouts[0];  // not reached: every layout has its entry
}

std::optional<TMoveLayout> MoveLayoutOfWord(std::string_view word) {
  return FindLayout(&TMoveLayoutName::Word, word);
}

std::optional<TMoveLayout> MoveLayoutOfKey(std::string_view key) {
  return FindLayout(&TMoveLayoutName::Key, key);
}

}  // namespace sorrelwright
