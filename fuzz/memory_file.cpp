/*
 * Keeps fuzz bytes in a memfd that is refilled for each input, cuts raw bytes into pieces, and
 * aborts the process when a required property fails.
 */
#include "memory_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace sorrelwright::fuzz {

TMemoryFile::TMemoryFile() {
  FFd = ::memfd_create("sw-fuzz", MFD_CLOEXEC);
  if (FFd < 0) {
    std::perror("memfd_create");
    std::abort();
  }
  FPath = "/proc/self/fd/" + std::to_string(FFd);
}

TMemoryFile::~TMemoryFile() {
  ::close(FFd);
}

void TMemoryFile::Fill(const std::uint8_t* data, std::size_t size) {
  // Emptying first drops the tail of a longer earlier input, which would otherwise follow the new
  // bytes.
  if (::ftruncate(FFd, 0) != 0) std::abort();
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(FFd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
}

std::vector<std::string> SplitInput(const std::uint8_t* data, std::size_t size, std::size_t count) {
  std::vector<std::string> pieces(count);
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  // The last piece takes the rest, zero bytes included: with count 2, "a\0b\0c" gives "a" and
  // "b\0c". When no zero byte is left, start passes the end and the loop stops.
  for (std::size_t i = 0; i < count && start <= input.size(); ++i) {
    const std::size_t end = i + 1 == count ? input.size() : input.find('\0', start);
    const std::size_t stop = end == std::string_view::npos ? input.size() : end;
    pieces[i] = std::string(input.substr(start, stop - start));
    start = stop + 1;
  }
  return pieces;
}

void Require(bool condition, std::string_view what) {
  if (condition) return;
  std::fprintf(stderr, "property broken: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

}  // namespace sorrelwright::fuzz
