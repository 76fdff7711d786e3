// Byte-text helpers shared by every layer: trimming, blanking, case and the whole-number reading.
// Texts are byte strings (UTF-8 inside the program); the rules here look at single bytes only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorrelwright {

// Removes every leading and trailing byte of code 32 or less; bytes inside stay.
std::string Trim(std::string_view text);
// Removes every trailing byte of code 32 or less.
std::string RightTrim(std::string_view text);
// Trim and RightTrim as views of the text, without a copy.
std::string_view TrimmedView(std::string_view text);
std::string_view RightTrimmedView(std::string_view text);
// Trim in place, keeping the string's capacity.
void TrimInPlace(std::string& text);
// True when nothing but bytes of code 32 or less is left.
bool IsBlank(std::string_view text);
// Replaces every byte below 33 by a space; the length never changes.
std::string BlankControlChars(std::string_view text);
// Appends the text to `out` with every byte below 33 replaced by a space.
void AppendBlanked(std::string& out, std::string_view text);
// Changes the letters A to Z only.
std::string LowerAscii(std::string_view text);
// Replaces every occurrence of `from` (not empty) by `to`, scanning left to right.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
// The text between single quotes, as a message names a path.
std::string Quoted(std::string_view text);

// The whole-number reading: optional leading spaces, an optional sign, then decimal digits or
// hexadecimal digits after "$", "x", "X", "0x" or "0X", running to the end; signed 32-bit range.
std::optional<std::int32_t> ParseInt32(std::string_view text);
// ParseInt32, or `fallback` when the text is no whole number.
std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback);

}  // namespace sorrelwright
