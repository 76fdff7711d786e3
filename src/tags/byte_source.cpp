/*
 * Serves ranges of a file as views, taking the cheapest source that covers the range: the reader's
 * head, the block read last, or a fresh read. View clips the range and picks the source, and Read
 * fetches from whichever kind of file the object was built on. Views point into shared buffers, so
 * the next call may invalidate them.
 */
#include "byte_source.h"

#include <algorithm>

namespace sorrelwright {

namespace {

constexpr std::size_t kBlockSize = 8192;

}  // namespace

bool TByteSource::View(std::int64_t offset, std::size_t count, std::string_view& bytes) {
  bytes = {};
  // A range outside the file is an empty view, not an error.
  if (offset < 0 || offset >= FSize) return true;
  count = static_cast<std::size_t>(std::min<std::int64_t>(count, FSize - offset));
  // A reader holds its file's head: views of it cost nothing.
  const auto head = static_cast<std::int64_t>(platform::TFileReader::kHeadSize);
  if (FReader != nullptr && offset + static_cast<std::int64_t>(count) <= head) {
    if (const auto error = FReader->View(offset, count, FBuffer, bytes)) {
      FError = error;
      return false;
    }
    return true;
  }
  // Example: a block of 8192 bytes at 10000 serves 10 bytes at 18182, which end exactly at 18192.
  if (FBlockAt >= 0 && offset >= FBlockAt &&
      offset + static_cast<std::int64_t>(count) <=
          FBlockAt + static_cast<std::int64_t>(FBlock.size())) {
    bytes = std::string_view(FBlock).substr(static_cast<std::size_t>(offset - FBlockAt), count);
    return true;
  }
  if (count > kBlockSize) {
    if (!Read(offset, count, FBuffer)) return false;
    bytes = FBuffer;
    return true;
  }
  // Forgotten before the read, so a failed one cannot leave a partly overwritten block marked as
  // valid.
  FBlockAt = -1;
  if (!Read(offset, kBlockSize, FBlock)) return false;
  FBlockAt = offset;
  bytes = std::string_view(FBlock).substr(0, count);
  return true;
}

bool TByteSource::Read(std::int64_t offset, std::size_t count, std::string& into) {
  count = static_cast<std::size_t>(std::min<std::int64_t>(count, FSize - offset));
  into.resize(count);
  std::size_t got = 0;
  const std::error_code error = FReader != nullptr
                                    ? FReader->ReadAt(offset, count, into.data(), got)
                                    : platform::ReadAt(*FFile, offset, into.data(), count, got);
  // Shrunk to what arrived, so a short read exposes no filler bytes.
  into.resize(got);
  if (error) {
    FError = error;
    return false;
  }
  return true;
}

}  // namespace sorrelwright
