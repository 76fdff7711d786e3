/*
 * Reads one regular file, answering requests from its first bytes in memory where it can and from
 * the file otherwise. Open sets the size and the head, which the reading methods then rely on.
 * Each request is first cut by Available to what the file holds, so a range past the end gives
 * fewer bytes or none, not an error.
 */
#include "platform/file_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace sorrelwright::platform {

std::error_code TFileReader::Open(const std::string& path) {
  // Reset first: a reader used before must not keep the old file when this open is refused.
  FFile = TFile();
  FSize = 0;
  FHeadSize = 0;
  TFile file;
  if (auto error = OpenForReading(path, file)) return error;
  TFileStatus status;
  // The open file is asked, not the path, so the checks concern the very file that is read later.
  if (auto error = StatusOf(file, status)) return error;
  if (S_ISDIR(status.Mode)) return std::make_error_code(std::errc::is_a_directory);
  if (!S_ISREG(status.Mode)) return std::make_error_code(std::errc::invalid_argument);
  FFile = std::move(file);
  FSize = status.Size;
  const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(FSize, kHeadSize));
  std::size_t got = 0;
  if (auto error = platform::ReadAt(FFile, 0, FHead.data(), wanted, got)) return error;
  FHeadSize = got;
  return {};
}

std::size_t TFileReader::Available(std::int64_t offset, std::size_t count) const {
  if (offset < 0 || offset >= FSize) return 0;
  // For a file of 100 bytes, offset 90 and count 20 give 10. The size is the one taken at Open;
  // later growth is not seen.
  return static_cast<std::size_t>(std::min<std::int64_t>(count, FSize - offset));
}

std::error_code TFileReader::ReadAt(std::int64_t offset, std::size_t count, char* buffer,
                                    std::size_t& got) const {
  got = 0;
  const std::size_t available = Available(offset, count);
  if (available == 0) return {};
  if (InHead(offset, available)) {
    std::memcpy(buffer, FHead.data() + offset, available);
    got = available;
    return {};
  }
  return platform::ReadAt(FFile, offset, buffer, available, got);
}

std::error_code TFileReader::ReadAt(std::int64_t offset, std::size_t count,
                                    std::string& bytes) const {
  // Cut before allocating: a huge count read from a damaged file costs no more memory than the
  // file has bytes.
  bytes.resize(Available(offset, count));
  std::size_t got = 0;
  const auto error = ReadAt(offset, bytes.size(), bytes.data(), got);
  bytes.resize(got);
  return error;
}

// Copies nothing when the range lies in the head. The view points into the head or into buffer, so
// it holds only while the reader stays as it is and buffer is unchanged.
std::error_code TFileReader::View(std::int64_t offset, std::size_t count, std::string& buffer,
                                  std::string_view& bytes) const {
  const std::size_t available = Available(offset, count);
  if (available > 0 && InHead(offset, available)) {
    bytes = std::string_view(FHead.data() + offset, available);
    return {};
  }
  const auto error = ReadAt(offset, available, buffer);
  bytes = buffer;
  return error;
}

}  // namespace sorrelwright::platform
