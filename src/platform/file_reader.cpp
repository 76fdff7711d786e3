#include "platform/file_reader.h"

#include <sys/stat.h>

#include <algorithm>

namespace sorrelwright::platform {

std::error_code TFileReader::Open(const std::string& path) {
  FFile = TFile();
  FSize = 0;
  FHead.clear();
  TFile file;
  if (auto error = OpenForReading(path, file)) return error;
  TFileStatus status;
  if (auto error = StatusOf(file, status)) return error;
  if (S_ISDIR(status.Mode)) return std::make_error_code(std::errc::is_a_directory);
  if (!S_ISREG(status.Mode)) return std::make_error_code(std::errc::invalid_argument);
  FFile = std::move(file);
  FSize = status.Size;
  FHead.resize(static_cast<std::size_t>(std::min<std::int64_t>(FSize, kHeadSize)));
  std::size_t got = 0;
  if (auto error = platform::ReadAt(FFile, 0, FHead.data(), FHead.size(), got)) {
    FHead.clear();
    return error;
  }
  FHead.resize(got);
  return {};
}

std::error_code TFileReader::ReadAt(std::int64_t offset, std::size_t count, std::string& bytes) const {
  bytes.clear();
  if (offset < 0 || offset >= FSize) return {};
  const auto available = static_cast<std::size_t>(std::min<std::int64_t>(count, FSize - offset));
  if (offset + static_cast<std::int64_t>(available) <= static_cast<std::int64_t>(FHead.size())) {
    bytes.assign(FHead, static_cast<std::size_t>(offset), available);
    return {};
  }
  bytes.resize(available);
  std::size_t got = 0;
  const auto error = platform::ReadAt(FFile, offset, bytes.data(), available, got);
  bytes.resize(got);
  return error;
}

}  // namespace sorrelwright::platform
