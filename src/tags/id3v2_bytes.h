// The byte readings every walk over an ID3v2 tag shares: big-endian and 7-bit ("syncsafe")
// numbers, and undoing unsynchronisation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sorrelwright {

inline std::uint32_t BigEndianAt(std::string_view bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

inline std::uint32_t SyncSafeAt(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i)
    value = value << 7 | (static_cast<unsigned char>(bytes[at + i]) & 0x7F);
  return value;
}

// Drops the zero byte the writer put after every 0xFF.
inline std::string Resynchronise(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out.push_back(bytes[i]);
    if (static_cast<unsigned char>(bytes[i]) == 0xFF && i + 1 < bytes.size() &&
        bytes[i + 1] == '\0')
      ++i;
  }
  return out;
}

}  // namespace sorrelwright
