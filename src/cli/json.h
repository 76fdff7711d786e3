// Writing JSON text for the command line's machine-readable output.
#pragma once

#include <string>
#include <string_view>

namespace sorrelwright::cli {

// The text as a JSON string literal, quotes included: control characters and zero bytes as
// \u00XX, malformed UTF-8 as U+FFFD.
std::string JsonString(std::string_view text);

}  // namespace sorrelwright::cli
