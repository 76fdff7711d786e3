// What a file name tells: any path, parsed without touching the disk.
#include <cstdint>
#include <string>

#include "library/track.h"
#include "memory_file.h"
#include "text/text.h"

using namespace sorrelwright;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path(reinterpret_cast<const char*>(data), size);
  TMP3File track;
  track.ParseName(path);
  const TFileMP3Info& info = track.FileInfo;
  // With no slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name;
  // "a/b.mp3" gives "b.mp3".
  const std::string name = path.substr(path.rfind('/') + 1);
  for (const std::string* token : {&info.Artist, &info.Title}) {
    fuzz::Require(token->size() <= name.size(), "a token is part of the name");
    fuzz::Require(Trim(*token) == *token, "tokens are trimmed");
    // The slash is here because tokens must come from the name alone, never from a folder in front
    // of it.
    fuzz::Require(token->find_first_of("[]-/") == std::string::npos, "no delimiter in a token");
  }
  fuzz::Require(info.Album.empty(), "a name tells no album");
  return 0;
}
