// One open file read through a cached head: the first bytes come in one read, so that a tag at
// the start of the file is walked in memory; reads beyond the head go to the file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/file_queries.h"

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
  // The same into `buffer`, which has room for `count` bytes; `got` tells how many came.
  std::error_code ReadAt(std::int64_t offset, std::size_t count, char* buffer,
                         std::size_t& got) const;
  // The same as a view: of the head when the bytes lie in it, else of `buffer`, which they are
  // read into. The view lives until the next Open or the next change of `buffer`.
  std::error_code View(std::int64_t offset, std::size_t count, std::string& buffer,
                       std::string_view& bytes) const;

 private:
  // The part of [offset, offset + count) that the file holds, as a count; 0 when none.
  std::size_t Available(std::int64_t offset, std::size_t count) const;
  bool InHead(std::int64_t offset, std::size_t count) const {
    return offset + static_cast<std::int64_t>(count) <= static_cast<std::int64_t>(FHeadSize);
  }

  TFile FFile;
  std::int64_t FSize = 0;
  // The first FHeadSize bytes of the file. A fixed array: a search opens thousands of files one
  // after another, and neither allocates nor clears a head for each.
  std::size_t FHeadSize = 0;
  std::array<char, kHeadSize> FHead;
};

}  // namespace sorrelwright::platform
