// The floor for the preview of a fix: the tags of each MP3 file below the folder read by the
// library (TMP3File::Load: both tags and the file name) and nothing else. The preview reads the
// same and adds the proposals, the new names and their output.
//
// usage: tag_read FOLDER
#include <cstdio>
#include <filesystem>
#include <string>

#include "library/track.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tag_read FOLDER\n");
    return 2;
  }
  sorrelwright::TMP3File track;
  std::size_t files = 0, tagged = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[1])) {
    if (!entry.is_regular_file()) continue;
    std::string extension = entry.path().extension().string();
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (extension != ".mp3") continue;
    track.Load(entry.path().string());
    ++files;
    if (track.V2Tag.HasTag || track.V1Tag.HasTag) ++tagged;
  }
  std::printf("%zu files, %zu with a tag\n", files, tagged);
  return 0;
}
