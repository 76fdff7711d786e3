// Planning what a move leaves in the folders its songs come from.
#pragma once

#include "library/mover.h"

namespace sorrelwright {

// Adds to a plan of songs the moves of the cover images that go along (when asked) and the
// entries that stay behind in the source folders (see PlanMoves).
void PlanLeftovers(TMovePlan& plan, bool takeCoverImages);

}  // namespace sorrelwright
