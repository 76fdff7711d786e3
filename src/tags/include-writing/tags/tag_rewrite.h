// What a save adds to the rewrite of a file's tag (TID3v2::WriteTagWithoutTrailer); for the
// library, which saves, and not for the front ends.
#pragma once

#include "platform/rewrite.h"

namespace sorrelwright {

// More of a rewrite than the new tag: a look at the plan while the old file is open (to add to
// the new tag, or to record what the rewrite drops), and one at the complete new file just
// before it takes the old one's place. A failure of either stops the rewrite.
struct TTagRewriteOptions {
  platform::TRewritePlanner Planned;
  platform::TBeforePlace BeforePlace;
};

}  // namespace sorrelwright
