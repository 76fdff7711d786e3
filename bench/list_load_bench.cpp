// Loading a saved list: the library's LoadListFile against the floor, the file read whole and
// split at its line ends with memchr into the same vector of lines.
//
// usage: list_load_bench (--library | --floor) FILE
// Prints the number of lines, so that the work cannot be skipped.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "library/list_line.h"

namespace {

// Reads the file whole and cuts it at every LF, dropping a CR before it.
bool FloorLoad(const char* path, std::vector<std::string>& lines) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status;
  if (fstat(fd, &status) != 0) return false;
  std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  bytes.resize(got);
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  while (at < end) {
    const auto* lf =
        static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
    const char* lineEnd = lf == nullptr ? end : lf;
    const char* textEnd = lineEnd > at && lineEnd[-1] == '\r' ? lineEnd - 1 : lineEnd;
    lines.emplace_back(at, static_cast<std::size_t>(textEnd - at));
    if (lf == nullptr) break;
    at = lf + 1;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: list_load_bench (--library | --floor) FILE\n");
    return 2;
  }
  std::vector<std::string> lines;
  bool loaded = false;
  if (std::strcmp(argv[1], "--library") == 0) {
    loaded = !sorrelwright::LoadListFile(argv[2], lines);
  } else if (std::strcmp(argv[1], "--floor") == 0) {
    loaded = FloorLoad(argv[2], lines);
  }
  if (!loaded) {
    std::fprintf(stderr, "cannot load %s\n", argv[2]);
    return 1;
  }
  std::printf("%zu\n", lines.size());
  return 0;
}
