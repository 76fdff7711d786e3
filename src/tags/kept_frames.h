// Carrying a frame of an old tag of any version into a new version 2.3 tag: version 2.2 names
// become their version 2.3 names, version 2.4 texts (UTF-8, several values) the forms version 2.3
// has for them, and a frame version 2.3 has no form for is not carried, with the reason.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sorrelwright {

struct TCarriedFrame {
  std::string Frame;   // the whole version 2.3 frame, header included; empty when not carried
  std::string Reason;  // why it is not carried
};

// The frame `id` of a tag of `version` (2 to 4), its format flags `flags` as stored and its data
// with what those flags did undone, as a version 2.3 frame. The frames of the fields a save
// writes are not asked about.
TCarriedFrame CarryFrame(std::uint8_t version, std::string_view id, std::uint16_t flags,
                         std::string_view data);

}  // namespace sorrelwright
