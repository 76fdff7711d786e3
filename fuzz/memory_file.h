// Fuzz input handed to code that reads files: the bytes in an anonymous in-memory file, reached
// through its /proc/self/fd path, so that no disk is touched and every run starts clean.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sorrelwright::fuzz {

class TMemoryFile {
 public:
  TMemoryFile();
  ~TMemoryFile();
  TMemoryFile(const TMemoryFile&) = delete;
  TMemoryFile& operator=(const TMemoryFile&) = delete;

  // Replaces the file's content with `bytes`.
  void Fill(const std::uint8_t* data, std::size_t size);
  // A path that opens this file.
  const std::string& Path() const { return FPath; }

 private:
  int FFd = -1;
  std::string FPath;
};

// Cuts the input at zero bytes into at most `count` pieces; missing pieces are empty.
std::vector<std::string> SplitInput(const std::uint8_t* data, std::size_t size, std::size_t count);

// Stops the run (so that libFuzzer records the input) when `condition` does not hold.
void Require(bool condition, std::string_view what);

}  // namespace sorrelwright::fuzz
