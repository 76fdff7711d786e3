/*
 * Converts text between UTF-8, the form every decoder here produces and every encoder takes, and
 * Windows-1252, Latin-1 and UTF-16. Bytes coming in are turned into code points and written
 * through AppendUtf8; text going out is taken apart by NextUtf8, one code point per step. The
 * decoding functions that return a string only reserve space and pass the work to their appending
 * counterparts. Malformed input never stops a decoder: it becomes U+FFFD, while the encoders
 * substitute, refuse or pass that character on. The functions share no state beyond constants, so
 * they can be called in any order.
 */
#include "text/codecs.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace sorrelwright {

namespace {

// Serves both as the output for bad input and as NextUtf8's error result, so a caller that must
// tell the two apart has to look at how far `pos` moved.
constexpr char32_t kReplacement = 0xFFFD;

// Code points of the bytes 0x80 to 0x9F in Windows-1252; the undefined five keep their Latin-1
// value.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Reads one UTF-8 sequence at `pos`; returns its code point, or kReplacement and a length of one
// byte for a malformed sequence (overlong forms, surrogates and values past U+10FFFF included).
char32_t NextUtf8(std::string_view bytes, std::size_t& pos) {
  // The caller must ensure `pos` is inside `bytes`; `pos` moves by at least one on every path,
  // which is what ends the callers' loops.
  const auto lead = static_cast<unsigned char>(bytes[pos]);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  int length = 0;
  char32_t value = 0;
  // The smallest value that needs this length; a smaller one is an overlong form, such as C0 80
  // for zero.
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    ++pos;
    return kReplacement;
  }
  // Tested before the continuation bytes are read, so a sequence cut short at the end is not read
  // past it.
  if (pos + length > bytes.size()) {
    ++pos;
    return kReplacement;
  }
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[pos + i]);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return kReplacement;
    }
    // E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro sign.
    value = (value << 6) | (next & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++pos;
    return kReplacement;
  }
  pos += length;
  return value;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  // Keeps the output valid UTF-8 whatever the caller passes, and bounds the four-byte branch
  // below.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string DecodeWindows1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  AppendWindows1252(out, bytes);
  return out;
}

void AppendWindows1252(std::string& out, std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      // A run of ASCII bytes stands for itself: taken in one append.
      std::size_t end = i + 1;
      while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) < 0x80) ++end;
      out.append(bytes.substr(i, end - i));
      // The loop's own increment then lands on the first byte after the run.
      i = end - 1;
    } else if (b < 0xA0) {
      AppendUtf8(out, kWindows1252High[b - 0x80]);
    } else {
      AppendUtf8(out, b);
    }
  }
}

// Stricter than the byte range: control characters other than zero, line breaks included, make it
// false, and so does malformed UTF-8, which reads as U+FFFD.
bool FitsLatin1(std::string_view utf8) {
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t cp = NextUtf8(utf8, pos);
    const bool single = cp == 0 || (cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0xFF);
    if (!single) return false;
  }
  return true;
}

std::string EncodeLatin1(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t cp = NextUtf8(utf8, pos);
    // A malformed sequence also ends up here as U+FFFD, giving one '?' for each byte skipped.
    out.push_back(static_cast<char>(cp <= 0xFF ? cp : '?'));
  }
  return out;
}

// Gives nothing at all if a single character has no byte, so a result is never lossy; malformed
// input fails too, as U+FFFD is not in the table.
std::optional<std::string> EncodeWindows1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t cp = NextUtf8(utf8, pos);
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out.push_back(static_cast<char>(cp));
      continue;
    }
    const auto* const high =
        std::find(std::begin(kWindows1252High), std::end(kWindows1252High), cp);
    if (high == std::end(kWindows1252High)) return std::nullopt;
    // The position in the table gives the byte: U+20AC is at index 0 and becomes 0x80, U+2122 at
    // index 25 becomes 0x99.
    out.push_back(static_cast<char>(0x80 + (high - std::begin(kWindows1252High))));
  }
  return out;
}

std::string DecodeUtf16(std::string_view bytes, bool bigEndianWithoutMark) {
  std::string out;
  out.reserve(bytes.size());
  AppendUtf16(out, bytes, bigEndianWithoutMark);
  return out;
}

void AppendUtf16(std::string& out, std::string_view bytes, bool bigEndianWithoutMark) {
  bool bigEndian = bigEndianWithoutMark;
  std::size_t pos = 0;
  // A byte order mark overrides the caller's choice and is not decoded as text.
  if (bytes.size() >= 2) {
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    const auto b1 = static_cast<unsigned char>(bytes[1]);
    if (b0 == 0xFF && b1 == 0xFE) {
      bigEndian = false, pos = 2;
    } else if (b0 == 0xFE && b1 == 0xFF) {
      bigEndian = true, pos = 2;
    }
  }
  // Reads `bigEndian` by reference, so it follows the order settled above; `at + 1` must be inside
  // `bytes`.
  auto unitAt = [&](std::size_t at) -> char32_t {
    const auto lo = static_cast<unsigned char>(bytes[at + (bigEndian ? 1 : 0)]);
    const auto hi = static_cast<unsigned char>(bytes[at + (bigEndian ? 0 : 1)]);
    return static_cast<char32_t>(hi << 8 | lo);
  };
  // An odd last byte is half a unit and is dropped.
  while (pos + 1 < bytes.size()) {
    const char32_t unit = unitAt(pos);
    pos += 2;
    // The second unit is consumed only if it completes the pair; otherwise it is decoded by itself
    // on the next round.
    if (unit >= 0xD800 && unit <= 0xDBFF && pos + 1 < bytes.size()) {
      const char32_t low = unitAt(pos);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        pos += 2;
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        continue;
      }
    }
    AppendUtf8(out, unit);  // a lone surrogate becomes U+FFFD there
  }
}

std::string EncodeUtf16LeWithMark(std::string_view utf8) {
  std::string out = "\xFF\xFE";
  out.reserve(2 + utf8.size() * 2);
  auto put = [&out](char32_t unit) {
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
  };
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t cp = NextUtf8(utf8, pos);
    if (cp >= 0x10000) {
      // U+1F600 less 0x10000 is 0xF600: its upper bits give 0xD83D and its low ten bits 0xDE00.
      put(0xD800 + ((cp - 0x10000) >> 10));
      put(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      // NextUtf8 never returns a surrogate, so a single unit cannot be mistaken for half of a
      // pair.
      put(cp);
    }
  }
  return out;
}

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t start = pos;
    if (NextUtf8(bytes, pos) == kReplacement && pos - start == 1) {
      // A real U+FFFD takes three bytes; one byte consumed means a malformed sequence.
      return false;
    }
  }
  return true;
}

std::string SanitizeUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  AppendSanitizedUtf8(out, bytes);
  return out;
}

void AppendSanitizedUtf8(std::string& out, std::string_view bytes) {
  // Valid text is copied whole; only text with an error is rebuilt character by character, which
  // leaves its valid sequences unchanged.
  if (IsValidUtf8(bytes)) {
    out.append(bytes);
    return;
  }
  for (std::size_t pos = 0; pos < bytes.size();) AppendUtf8(out, NextUtf8(bytes, pos));
}

}  // namespace sorrelwright
