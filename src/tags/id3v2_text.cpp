// The texts of ID3v2 frames: each encoding decoded to UTF-8, several values joined, the year
// of a recording time and the genre.
#include "id3v2_text.h"

#include <algorithm>

#include "id3v2_frames.h"
#include "tags/id3v1.h"
#include "tags/id3v2.h"
#include "text/codecs.h"
#include "text/text.h"

namespace sorrelwright {

namespace id3v2 {

namespace {

// Appends UTF-16 text that may hold several zero-terminated strings, each with its own mark.
void AppendUtf16Strings(std::string& out, std::string_view bytes, bool bigEndian) {
  auto appendPiece = [&](std::string_view piece) {
    if (piece.size() >= 2) {
      const auto b0 = static_cast<unsigned char>(piece[0]);
      const auto b1 = static_cast<unsigned char>(piece[1]);
      if (b0 == 0xFF && b1 == 0xFE) bigEndian = false;
      if (b0 == 0xFE && b1 == 0xFF) bigEndian = true;
    }
    AppendUtf16(out, piece, bigEndian);
  };
  std::size_t start = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    if (bytes[i] == '\0' && bytes[i + 1] == '\0') {
      appendPiece(bytes.substr(start, i - start));
      out.push_back('\0');
      start = i + 2;
    }
  }
  appendPiece(bytes.substr(std::min(start, bytes.size())));
}

// Appends the text after the encoding byte; zero bytes between strings stay zero bytes.
void AppendText(std::string& out, unsigned char encoding, std::string_view bytes,
                const TCodePage& codePage) {
  switch (encoding) {
    case 1:
      AppendUtf16Strings(out, bytes, false);  // a missing mark is read little-endian
      break;
    case 2:
      AppendUtf16Strings(out, bytes, true);
      break;
    case 3:
      AppendSanitizedUtf8(out, bytes);
      break;
    default:
      codePage.Append(out, bytes);
  }
}

// The length of the first `count` characters of UTF-8 text.
std::size_t FirstCharactersSize(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t seen = 0; at < text.size(); ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && seen++ == count) break;
  }
  return at;
}

// The index of the genre table that a text of one to three digits names, or -1.
int GenreIndexOf(std::string_view digits) {
  if (digits.empty() || digits.size() > 3) return -1;
  int index = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return -1;
    index = index * 10 + (c - '0');
  }
  return index < static_cast<int>(GenreNames.size()) ? index : -1;
}

}  // namespace

void AppendTextFrame(std::string& out, std::string_view data, const TCodePage& codePage) {
  if (data.empty()) return;
  const auto encoding = static_cast<unsigned char>(data[0]);
  // An unknown encoding byte is no encoding byte: the bytes are shown as they stand.
  if (encoding > 3) {
    codePage.Append(out, data);
  } else {
    AppendText(out, encoding, data.substr(1), codePage);
  }
}

void AppendCommentText(std::string& out, std::string_view data, const TCodePage& codePage) {
  // Encoding byte and language first; the description, its terminator and the text follow. Only
  // the terminator decodes to a zero byte, and a UTF-16 text without a mark of its own is read in
  // the order the description's mark gave.
  if (data.size() <= 4) return;
  std::string both;
  AppendText(both, static_cast<unsigned char>(data[0]), data.substr(4), codePage);
  const std::size_t end = both.find('\0');
  if (end != std::string::npos) out.append(both, end + 1);
}

// The values of a frame that holds several, zero bytes between them, joined by "/" as version
// 2.3 joins them: a zero byte shown in a box, saved or put in a file name does harm.
void JoinValues(std::string& text) {
  if (text.find('\0') == std::string::npos) return;
  std::size_t to = 0;
  bool afterZero = false;  // a run of zero bytes is one separator
  for (const char c : text) {
    if (c != '\0') {
      text[to++] = c;
    } else if (!afterZero) {
      text[to++] = '/';
    }
    afterZero = c == '\0';
  }
  text.resize(to);
}

// The year of a recording time, which begins with it.
void CutToYear(std::string& text) {
  text.erase(FirstCharactersSize(text, 4));
  TrimInPlace(text);
}

namespace {

// A trimmed genre text that is only "(n)" or "n" becomes the name of index n of the genre
// table; of any other, what is left after its last closing parenthesis, named in the same way
// when it is a number, so that a genre read, saved and read again stays the same.
void CutGenreValue(std::string& text) {
  TrimInPlace(text);
  std::string_view number = text;
  if (number.size() > 2 && number.front() == '(' && number.back() == ')')
    number = number.substr(1, number.size() - 2);
  const std::size_t close = text.rfind(')');
  if (GenreIndexOf(number) < 0 && close != std::string::npos) {
    text.erase(0, close + 1);
    number = TrimmedView(text);
  }
  if (const int index = GenreIndexOf(number); index >= 0)
    text = GenreNames[static_cast<std::size_t>(index)];
}

}  // namespace

// Of several values, only those that hold a number or a parenthesis are read, and trimmed; the
// others, and the blanks around them, stay as they stand.
void CutGenre(std::string& text) {
  TrimInPlace(text);
  if (text.find('/') == std::string::npos) return CutGenreValue(text);
  std::string joined;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(text.find('/', start), text.size());
    std::string value = text.substr(start, end - start);
    const std::string_view trimmed = TrimmedView(value);
    const bool number =
        !trimmed.empty() && trimmed.find_first_not_of("0123456789") == std::string_view::npos;
    if (number || value.find(')') != std::string::npos) {
      // Trimmed, so that a number left after a parenthesis reads back as the same number.
      CutGenreValue(value);
      TrimInPlace(value);
    }
    joined += value;
    if (end == text.size()) break;
    joined += '/';
    start = end + 1;
  }
  text = std::move(joined);
}

}  // namespace id3v2

std::string GenreFromText(std::string_view text) {
  std::string genre(text);
  id3v2::CutGenre(genre);
  return genre;
}

std::string DecodeTextFrame(std::string_view data, const TCodePage& codePage) {
  std::string text;
  id3v2::AppendTextFrame(text, data, codePage);
  return text;
}

std::string DecodeCommentFrame(std::string_view data, const TCodePage& codePage) {
  std::string text;
  id3v2::AppendCommentText(text, data, codePage);
  return text;
}

}  // namespace sorrelwright
