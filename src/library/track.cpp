#include "library/track.h"

#include <optional>
#include <string_view>

#include "platform/file_reader.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "text/text.h"

namespace sorrelwright {

namespace {

bool IsDelimiter(char c) {
  return c == '[' || c == ']' || c == '-';
}

// Calls `take` with each trimmed token of a file name without its extension, cut at "[", "]" and
// "-"; true when there was any. Text after a "]" up to the next "[" or "-" belongs to no token.
template <typename TTake>
bool ForEachToken(std::string_view base, TTake take) {
  bool any = false;
  auto found = [&](std::string_view token) {
    any = true;
    take(TrimmedView(token));
  };
  bool collecting = true;
  std::size_t start = 0;
  for (std::size_t i = 0; i < base.size(); ++i) {
    const char c = base[i];
    if (!IsDelimiter(c)) continue;
    if (collecting) found(base.substr(start, i - start));
    if (c == ']') {
      collecting = false;
    } else if (i + 1 < base.size()) {
      collecting = true;
      start = i + 1;
    }
  }
  if (collecting && (base.empty() || !IsDelimiter(base.back()))) found(base.substr(start));
  return any;
}

// Opens the file of a track model. For a file that cannot be opened the name's fields are all
// there is, and only a failed open needs the question whether the file is there at all.
bool OpenTrack(platform::TFileReader& file, const std::string& path, TMP3File& track) {
  if (!file.Open(path)) return true;
  if (platform::FileExists(path)) track.ParseName(path);
  return false;
}

}  // namespace

void TFileMP3Info::Clear() {
  Title.clear();
  Artist.clear();
  Album.clear();
  Track = 0;
  Year.clear();
  HasFileInfo = false;
}

void TMP3File::Clear() {
  V1Tag.Clear();
  V2Tag.Clear();
  FileInfo.Clear();
}

void TMP3File::Load(const std::string& path) {
  V1Tag.Clear();
  V2Tag.Clear();
  platform::TFileReader file;
  if (!OpenTrack(file, path, *this)) return;
  V1Tag.ReadTag(file, CodePage);
  V2Tag.ReadTag(file, V2CodePage);
  ParseName(path);
}

void TMP3File::LoadListFields(const std::string& path) {
  Clear();
  platform::TFileReader file;
  if (!OpenTrack(file, path, *this)) return;
  V2Tag.ReadListFields(file, V2CodePage);
  if (V2Tag.HasTag) return;
  V1Tag.ReadTag(file, CodePage);
  if (!V1Tag.HasTag) ParseName(path);
}

void TMP3File::ParseFileName(const std::string& path) {
  FileInfo.Clear();
  if (!platform::FileExists(path)) return;
  ParseName(path);
}

void TMP3File::ParseName(const std::string& path) {
  FileInfo.Clear();
  const std::string_view name = platform::FileNameView(path);
  const std::string_view ext = platform::ExtensionView(path);
  // The name less the first occurrence of its extension: mostly its end, a view of the name.
  std::string_view base = name;
  std::string joined;
  const std::size_t at = ext.empty() ? std::string_view::npos : name.find(ext);
  if (at != std::string_view::npos) {
    base = name.substr(0, at);
    if (at + ext.size() < name.size()) {
      joined.append(base).append(name.substr(at + ext.size()));
      base = joined;
    }
  }
  FileInfo.HasFileInfo = ForEachToken(base, [this](std::string_view token) {
    if (token.empty()) return;
    if (const std::optional<std::int32_t> number = ParseInt32(token)) {
      FileInfo.Track = *number;
    } else if (FileInfo.Artist.empty()) {
      FileInfo.Artist = token;
    } else if (FileInfo.Title.empty()) {
      FileInfo.Title = token;
    }
  });
}

}  // namespace sorrelwright
