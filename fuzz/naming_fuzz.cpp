// The target-name builder and the name cleaning: pattern, title, artist, album and track from the
// input (cut at zero bytes). Whatever the tag says, the name stays in the file's own folder and a
// folder name cannot climb out of its root.
#include <cstdint>
#include <string>

#include "library/mover.h"
#include "library/naming.h"
#include "memory_file.h"

using namespace sorrelwright;

namespace {

// A folder that does not exist, so that no name is taken and nothing on disk is touched.
constexpr std::string_view kFolder = "/nonexistent-sorrelwright-fuzz/";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto pieces = fuzz::SplitInput(data, size, 5);
  const TNamingFields fields{pieces[1], pieces[2], pieces[3], pieces[4]};
  // Patterns are typed by hand: cap them so that a run is not spent on huge expansions.
  if (pieces[0].size() > 64) return 0;

  const std::string current = std::string(kFolder) + "current.mp3";
  const std::string target = BuildTargetName(pieces[0], fields, current);
  fuzz::Require(target.rfind(kFolder, 0) == 0, "the target lies in the file's folder");
  const std::string name = target.substr(kFolder.size());
  fuzz::Require(name.find('/') == std::string::npos, "no folder inside the name");
  fuzz::Require(name.size() >= 4 && name.compare(name.size() - 4, 4, ".mp3") == 0, "extension");

  for (const std::string& piece : pieces) {
    for (bool stripDots : {false, true}) {
      const std::string cleaned = CleanFileName(piece, stripDots);
      fuzz::Require(cleaned.find_first_of("/\\:*?\"<>|") == std::string::npos, "cleaned name");
      fuzz::Require(cleaned.size() <= piece.size(), "cleaning never adds");
    }
    const std::string folder = FolderName(piece);
    fuzz::Require(folder != "." && folder != ".." && folder.find('/') == std::string::npos,
                  "a folder name stays one folder below");
  }
  PreviewFileName(pieces[0]);
  return 0;
}
