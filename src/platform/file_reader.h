// One open file read through a cached head: the first bytes come in one read, so that a tag at
// the start of the file is walked in memory; reads beyond the head go to the file.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

#include "platform/files.h"

namespace sorrelwright::platform {

class TFileReader {
 public:
  static constexpr std::size_t kHeadSize = 4096;

  // Opens the file, takes its size and reads its head. A folder or other non-regular file is
  // refused with EISDIR or EINVAL.
  std::error_code Open(const std::string& path);
  bool IsOpen() const { return FFile.IsOpen(); }
  std::int64_t Size() const { return FSize; }
  // Up to `count` bytes at `offset`, fewer at the end of the file, none past it.
  std::error_code ReadAt(std::int64_t offset, std::size_t count, std::string& bytes) const;

 private:
  TFile FFile;
  std::int64_t FSize = 0;
  std::string FHead;
};

}  // namespace sorrelwright::platform
