#include "library/track.h"

#include <optional>
#include <string_view>
#include <vector>

#include "platform/file_reader.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "text/text.h"

namespace sorrelwright {

TMP3File CurrentTrack;

namespace {

bool IsDelimiter(char c) {
  return c == '[' || c == ']' || c == '-';
}

// Cuts a file name without its extension into trimmed tokens at "[", "]" and "-". Text after a
// "]" up to the next "[" or "-" belongs to no token.
std::vector<std::string> Tokens(std::string_view base) {
  std::vector<std::string> tokens;
  bool collecting = true;
  std::size_t start = 0;
  for (std::size_t i = 0; i < base.size(); ++i) {
    const char c = base[i];
    if (!IsDelimiter(c)) continue;
    if (collecting) tokens.push_back(Trim(base.substr(start, i - start)));
    if (c == ']') {
      collecting = false;
    } else if (i + 1 < base.size()) {
      collecting = true;
      start = i + 1;
    }
  }
  if (collecting && (base.empty() || !IsDelimiter(base.back())))
    tokens.push_back(Trim(base.substr(start)));
  return tokens;
}

}  // namespace

void TMP3File::Load(const std::string& path) {
  V1Tag.Clear();
  V2Tag.Clear();
  platform::TFileReader file;
  if (file.Open(path)) {
    // Only a failed open needs the question whether the file is there at all: a file that
    // exists but cannot be read still gives what its name says.
    if (platform::FileExists(path)) ParseName(path);
    return;
  }
  V1Tag.ReadTag(file);
  V2Tag.ReadTag(file);
  ParseName(path);
}

void TMP3File::ParseFileName(const std::string& path) {
  FileInfo = TFileMP3Info();
  if (!platform::FileExists(path)) return;
  ParseName(path);
}

void TMP3File::ParseName(const std::string& path) {
  FileInfo = TFileMP3Info();
  const std::string name = platform::FileNamePart(path);
  const std::string ext = platform::ExtensionPart(path);
  std::string base = name;
  if (!ext.empty()) {
    const std::size_t at = base.find(ext);
    if (at != std::string::npos) base.erase(at, ext.size());
  }
  const std::vector<std::string> tokens = Tokens(base);
  FileInfo.HasFileInfo = !tokens.empty();
  for (const std::string& token : tokens) {
    if (token.empty()) continue;
    if (const std::optional<std::int32_t> number = ParseInt32(token)) {
      FileInfo.Track = *number;
    } else if (FileInfo.Artist.empty()) {
      FileInfo.Artist = token;
    } else if (FileInfo.Title.empty()) {
      FileInfo.Title = token;
    }
  }
}

}  // namespace sorrelwright
