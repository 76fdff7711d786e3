/*
 * Trims, blanks, lower-cases, replaces and quotes byte strings, and reads whole numbers from them,
 * all without regard to locale. The view functions do the trimming; Trim, RightTrim and
 * TrimInPlace turn their result into a string or an edit. ParseInt32 reads numbers, and
 * StrToIntDef replaces its empty result by a fallback.
 */
#include "text/text.h"

namespace sorrelwright {

namespace {

bool IsTrimmable(char c) {
  // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass for 32 or less
  // without the cast.
  return static_cast<unsigned char>(c) <= 32;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string_view TrimmedView(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && IsTrimmable(text[first])) ++first;
  return RightTrimmedView(text.substr(first));
}

std::string_view RightTrimmedView(std::string_view text) {
  std::size_t last = text.size();
  while (last > 0 && IsTrimmable(text[last - 1])) --last;
  return text.substr(0, last);
}

std::string Trim(std::string_view text) {
  return std::string(TrimmedView(text));
}

std::string RightTrim(std::string_view text) {
  return std::string(RightTrimmedView(text));
}

void TrimInPlace(std::string& text) {
  const std::string_view kept = TrimmedView(text);
  if (kept.size() == text.size()) return;  // mostly: nothing to cut
  const auto first = static_cast<std::size_t>(kept.data() - text.data());
  // The tail goes first, while `first` still counts from the old start. In "  ab " the kept part
  // starts at 2 and has 2 bytes: erase(4) leaves "  ab", erase(0, 2) leaves "ab".
  text.erase(first + kept.size());
  text.erase(0, first);
}

bool IsBlank(std::string_view text) {
  for (char c : text) {
    if (!IsTrimmable(c)) return false;
  }
  return true;
}

std::string BlankControlChars(std::string_view text) {
  std::string result;
  AppendBlanked(result, text);
  return result;
}

void AppendBlanked(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  out.append(text);
  // Starts at the appended part; what `out` held before stays as it is.
  for (std::size_t i = start; i < out.size(); ++i) {
    if (static_cast<unsigned char>(out[i]) < 33) out[i] = ' ';
  }
}

std::string LowerAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  // An empty `from` would match at `start` without moving it on, and the loop would never end.
  if (from.empty()) return std::string(text);
  std::string result;
  result.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t hit = text.find(from); hit != std::string_view::npos;
       hit = text.find(from, start)) {
    result.append(text.substr(start, hit - start));
    result.append(to);
    // The search goes on behind the match, so `to` may itself contain `from`: "aaa" with "aa"
    // replaced by "b" gives "ba".
    start = hit + from.size();
  }
  result.append(text.substr(start));
  return result;
}

std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '\'';
  quoted += text;
  quoted += '\'';
  return quoted;
}

std::optional<std::int32_t> ParseInt32(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // No digits follow: the text is empty, or ends after a sign or after a prefix such as "$" or
  // "0x".
  if (i == text.size()) return std::nullopt;
  // The magnitude of the smallest value is one more than the largest.
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit =
        base == 16 ? HexValue(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (digit < 0) return std::nullopt;
    value = value * base + digit;
    // Tested after each digit, so the 64-bit value cannot overflow however long the text is.
    // "2147483648" fails on its last digit, while "-2147483648" just reaches its limit.
    if (value > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback) {
  return ParseInt32(text).value_or(fallback);
}

}  // namespace sorrelwright
