#include "tags/byte_source.h"

#include <algorithm>

namespace sorrelwright {

bool TByteSource::View(std::int64_t offset, std::size_t count, std::string_view& bytes) {
  bytes = {};
  if (offset < 0 || offset >= FSize) return true;
  count = static_cast<std::size_t>(std::min<std::int64_t>(count, FSize - offset));
  if (FReader != nullptr) {
    if (const auto error = FReader->View(offset, count, FBuffer, bytes)) {
      FError = error;
      bytes = {};
      return false;
    }
    return true;
  }
  FBuffer.resize(count);
  std::size_t got = 0;
  if (const auto error = platform::ReadAt(*FFile, offset, FBuffer.data(), count, got)) {
    FError = error;
    return false;
  }
  bytes = std::string_view(FBuffer.data(), got);
  return true;
}

}  // namespace sorrelwright
