#include "library/list_line.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/rewrite.h"
#include "text/text.h"

namespace sorrelwright {

namespace {

constexpr char kSeparators[] = {'\x01', '\x02', '\x03', '\x04', '\x05'};

std::string JoinFields(std::string_view path, std::string_view artist, std::string_view title,
                       std::string_view album, std::string_view genre, std::string_view track) {
  std::string line;
  line.reserve(path.size() + artist.size() + title.size() + album.size() + genre.size() +
               track.size() + 5);
  line += path;
  line += kSeparators[0];
  AppendBlanked(line, artist);
  line += kSeparators[1];
  AppendBlanked(line, title);
  line += kSeparators[2];
  AppendBlanked(line, album);
  line += kSeparators[3];
  AppendBlanked(line, genre);
  line += kSeparators[4];
  line += track;
  return line;
}

// Whether one of the eight bytes of `word` is below `limit` (at most 0x80): subtracting `limit`
// from such a byte sets its top bit, which the byte itself does not have. A byte that borrows
// from the next one was below `limit` itself, so the answer is exact.
constexpr bool HasByteBelow(std::uint64_t word, unsigned limit) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  return ((word - kOnes * limit) & ~word & (kOnes * 0x80)) != 0;
}

// Takes the text before `separator` out of `rest`; empty, with `rest` unchanged, when it is
// missing.
std::string_view TakeField(std::string_view& rest, char separator) {
  const std::size_t at = rest.find(separator);
  if (at == std::string_view::npos) return {};
  const std::string_view field = rest.substr(0, at);
  rest.remove_prefix(at + 1);
  return field;
}

}  // namespace

std::string EncodeListLine(const std::string& path, const TMP3File& track) {
  if (track.V2Tag.HasTag) {
    const TID3v2& tag = track.V2Tag;
    return JoinFields(path, tag.Artist, tag.Title, tag.Album, tag.Genre, std::to_string(tag.Track));
  }
  if (track.V1Tag.HasTag) {
    const TID3v1& tag = track.V1Tag;
    return JoinFields(path, tag.Artist, tag.Title, tag.Album, tag.GenreText(),
                      std::to_string(tag.Track));
  }
  const TFileMP3Info& info = track.FileInfo;
  return JoinFields(path, info.Artist, info.Title, info.Album, {}, {});
}

TListLineFields SplitListLine(std::string_view line) {
  TListLineFields fields;
  std::string_view rest = line;
  fields.FileName = TakeField(rest, kSeparators[0]);
  fields.Artist = TakeField(rest, kSeparators[1]);
  fields.Title = TakeField(rest, kSeparators[2]);
  fields.Album = TakeField(rest, kSeparators[3]);
  fields.Genre = TakeField(rest, kSeparators[4]);
  fields.Track = rest;
  return fields;
}

std::string_view DecodedTrack(std::string_view stored, std::array<char, 2>& digits) {
  const std::int32_t track = StrToIntDef(stored, 0);
  if (track < 1 || track > 9) return stored;
  digits = {'0', static_cast<char>('0' + track)};
  return {digits.data(), digits.size()};
}

void DecodeListLine(std::string_view line, TListItem& item) {
  const TListLineFields fields = SplitListLine(line);
  item.FileName = fields.FileName;
  item.Artist = fields.Artist;
  item.Title = fields.Title;
  item.Album = fields.Album;
  item.Genre = fields.Genre;
  std::array<char, 2> digits;
  item.Track = DecodedTrack(fields.Track, digits);
}

TListItem DecodeListLine(std::string_view line) {
  TListItem item;
  DecodeListLine(line, item);
  return item;
}

bool FitsOneTextLine(std::string_view line) {
  return std::memchr(line.data(), '\r', line.size()) == nullptr &&
         std::memchr(line.data(), '\n', line.size()) == nullptr;
}

bool SeparatorsInPlace(std::string_view line) {
  const char* const begin = line.data();
  const std::size_t size = line.size();
  if (std::memchr(begin, kSeparators[0], size) == nullptr) {
    // The path alone: no other separator may stand in it either.
    for (std::size_t i = 1; i < sizeof kSeparators; ++i) {
      if (std::memchr(begin, kSeparators[i], size) != nullptr) return false;
    }
    return true;
  }
  const char* previous = begin;
  for (const char separator : kSeparators) {
    const auto* first = static_cast<const char*>(std::memchr(begin, separator, size));
    if (first == nullptr || first < previous) return false;
    if (::memrchr(begin, separator, size) != first) return false;  // a second one
    previous = first;
  }
  return true;
}

bool IsWritableListLine(std::string_view line) {
  // FitsOneTextLine and SeparatorsInPlace in one pass, which every line a search prints or saves
  // takes. Only bytes up to CR matter; eight bytes without one are passed over at once.
  char next = kSeparators[0];
  const auto inPlace = [&next](char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > '\r') return true;
    if (c == '\r' || c == '\n') return false;
    if (byte < kSeparators[0] || byte > kSeparators[4]) return true;
    return c == next++;  // else out of order, or a second one
  };
  std::size_t at = 0;
  for (; at + 8 <= line.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, line.data() + at, sizeof word);
    if (!HasByteBelow(word, '\r' + 1)) continue;
    for (std::size_t i = at; i < at + 8; ++i) {
      if (!inPlace(line[i])) return false;
    }
  }
  for (; at < line.size(); ++at) {
    if (!inPlace(line[at])) return false;
  }
  return next == kSeparators[0] || next == kSeparators[4] + 1;
}

bool PathFitsListLine(std::string_view path) {
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    // 0x01 to 0x05, LF (0x0A) and CR (0x0D).
    if (byte <= 0x0D && ((0x243Eu >> byte) & 1u) != 0) return false;
  }
  return true;
}

std::string JoinListLines(const std::vector<std::string>& lines) {
  std::size_t size = 0;
  for (const auto& line : lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const auto& line : lines) {
    if (!IsWritableListLine(line)) continue;
    text += line;
    text += "\r\n";
  }
  return text;
}

std::vector<std::string> SplitListText(std::string_view text) {
  if (const void* zero = std::memchr(text.data(), '\0', text.size())) {
    text = text.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - text.data()));
  }
  std::vector<std::string> lines;
  const char* at = text.data();
  const char* const end = at + text.size();
  // The next CR and the next LF, each found by one pass that goes on from where it stopped.
  const auto find = [end](const char* from, char byte) {
    const void* found = std::memchr(from, byte, static_cast<std::size_t>(end - from));
    return found == nullptr ? end : static_cast<const char*>(found);
  };
  const char* nextCr = find(at, '\r');
  const char* nextLf = find(at, '\n');
  while (at < end) {
    if (nextCr < at) nextCr = find(at, '\r');
    if (nextLf < at) nextLf = find(at, '\n');
    const char* const lineEnd = std::min(nextCr, nextLf);
    lines.emplace_back(at, static_cast<std::size_t>(lineEnd - at));
    if (lineEnd == end) break;
    const bool crLf = lineEnd == nextCr && lineEnd + 1 == nextLf;
    at = lineEnd + (crLf ? 2 : 1);
  }
  return lines;
}

std::error_code SaveListFile(const std::string& path, const std::vector<std::string>& lines) {
  // The list is written to a new file without a name and put in place in one step, so that a
  // failure or a kill leaves the previous list whole and no other file behind.
  const std::string text = JoinListLines(lines);
  return platform::WriteWholeFile(path, text, 0666, /*replace=*/true);
}

std::error_code LoadListFile(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  std::string bytes;
  if (auto error = platform::ReadWholeFile(path, bytes)) return error;
  lines = SplitListText(bytes);
  return {};
}

std::error_code RemoveListFile(const std::string& path) {
  return platform::RemoveFile(path);
}

}  // namespace sorrelwright
