// Converting tag bytes to and from the program's UTF-8: Windows-1252/Latin-1, UTF-16, UTF-8.
// Malformed input never fails: it becomes U+FFFD, and an odd trailing UTF-16 byte is dropped.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sorrelwright {

// Windows-1252 bytes to UTF-8; the five bytes 1252 leaves undefined read as Latin-1.
std::string DecodeWindows1252(std::string_view bytes);
// True when every character of the UTF-8 text is U+0000 or in U+0020-U+007E or U+00A0-U+00FF,
// the characters written as single bytes.
bool FitsLatin1(std::string_view utf8);
// UTF-8 to Latin-1 bytes; only meaningful when FitsLatin1 holds.
std::string EncodeLatin1(std::string_view utf8);
// UTF-8 back to the Windows-1252 bytes DecodeWindows1252 reads it from; none when a character
// has no such byte.
std::optional<std::string> EncodeWindows1252(std::string_view utf8);

// UTF-16 to UTF-8. A leading byte-order mark decides the byte order and is dropped; without one
// the bytes are read in the given order.
std::string DecodeUtf16(std::string_view bytes, bool bigEndianWithoutMark);
// UTF-8 to UTF-16LE, preceded by the mark FF FE.
std::string EncodeUtf16LeWithMark(std::string_view utf8);

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);
// The same text with every malformed sequence replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view bytes);

// The three decodings above, appended to `out`: a reader that decodes value after value into the
// same strings keeps their capacity and allocates nothing for them.
void AppendWindows1252(std::string& out, std::string_view bytes);
void AppendUtf16(std::string& out, std::string_view bytes, bool bigEndianWithoutMark);
void AppendSanitizedUtf8(std::string& out, std::string_view bytes);

// Appends the UTF-8 form of one code point (U+FFFD for a surrogate or out-of-range value).
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace sorrelwright
