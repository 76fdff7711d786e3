// The bytes of an open file as the tag readers see them: through a file reader's cached head, or
// from a plain open file of a known size (the old file of a rewrite). The frame walk and the
// reader of the audio's bounds both read through it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/file_queries.h"
#include "platform/file_reader.h"

namespace sorrelwright {

class TByteSource {
 public:
  explicit TByteSource(const platform::TFileReader& reader)
      : FReader(&reader), FSize(reader.Size()) {}
  TByteSource(const platform::TFile& file, std::int64_t size) : FFile(&file), FSize(size) {}

  std::int64_t Size() const { return FSize; }
  // Up to `count` bytes at `offset`, fewer at the end of the file, as a view that lives until the
  // next call; false on a read error. Short views beyond a reader's head come from a block read
  // at once: a walk reads frame header after frame header, and often the same ones twice.
  bool View(std::int64_t offset, std::size_t count, std::string_view& bytes);
  // Exactly `count` bytes at `offset`; false when the file holds fewer or on a read error.
  bool ViewExactly(std::int64_t offset, std::size_t count, std::string_view& bytes) {
    return View(offset, count, bytes) && bytes.size() == count;
  }
  // The first read error, if any: a caller that must not guess asks.
  std::error_code Error() const { return FError; }

 private:
  const platform::TFileReader* FReader = nullptr;
  const platform::TFile* FFile = nullptr;
  std::int64_t FSize = 0;
  std::string FBlock;  // the bytes of the latest block read
  std::int64_t FBlockAt = -1;
  std::string FBuffer;  // the bytes of a long view
  std::error_code FError;

  bool Read(std::int64_t offset, std::size_t count, std::string& into);
};

}  // namespace sorrelwright
