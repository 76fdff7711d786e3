// The LIST.LIST loader: any bytes as the saved list, split in memory and loaded from a file.
// Lines hold no line break or zero byte, and joining them again gives text that splits the same.
#include <cstdint>
#include <string>
#include <vector>

#include "library/list_line.h"
#include "memory_file.h"

using namespace sorrelwright;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = SplitListText(text);
  std::size_t total = 0;
  for (const std::string& line : lines) {
    fuzz::Require(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos,
                  "no break or zero byte inside a line");
    total += line.size();
  }
  fuzz::Require(total <= size, "lines come from the text");
  // Joining leaves out the lines whose separators are out of place: they would name other files.
  std::vector<std::string> writable;
  for (const std::string& line : lines) {
    if (IsWritableListLine(line)) writable.push_back(line);
  }
  fuzz::Require(SplitListText(JoinListLines(lines)) == writable, "join and split again");

  static fuzz::TMemoryFile file;
  file.Fill(data, size);
  std::vector<std::string> loaded;
  fuzz::Require(!LoadListFile(file.Path(), loaded), "the list file loads");
  fuzz::Require(loaded == lines, "loading splits as in memory");
  for (const std::string& line : loaded) DecodeListLine(line);
  return 0;
}
