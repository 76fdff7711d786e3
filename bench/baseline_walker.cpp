// The floor a scan is measured against: walk a tree depth first, and for each "*.mp3" file (any
// letter case) open it once, read its first 4 KiB and its last 128 bytes, close it and print its
// path. Hidden folders and links are not followed, as in the real search. No tags are parsed.
//
// usage: baseline_walker DIR
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool IsMp3Name(const char* name) {
  const std::size_t length = std::strlen(name);
  return length >= 4 && strcasecmp(name + length - 4, ".mp3") == 0;
}

// Reads what a tag reader needs to see; returns the bytes read, so the work cannot be skipped.
long ReadEnds(int fd) {
  static char head[4096];
  static char tail[128];
  long total = 0;
  const ssize_t first = pread(fd, head, sizeof head, 0);
  if (first > 0) total += first;
  struct stat status;
  if (fstat(fd, &status) == 0 && status.st_size >= static_cast<off_t>(sizeof tail)) {
    const ssize_t last = pread(fd, tail, sizeof tail, status.st_size - static_cast<off_t>(sizeof tail));
    if (last > 0) total += last;
  }
  return total;
}

void Walk(std::string& path, long& files, long& bytes) {
  DIR* folder = opendir(path.c_str());
  if (folder == nullptr) return;
  const std::size_t base = path.size();
  while (const dirent* entry = readdir(folder)) {
    const char* name = entry->d_name;
    if (name[0] == '.') continue;
    path.resize(base);
    path += '/';
    path += name;
    if (entry->d_type == DT_DIR) {
      Walk(path, files, bytes);
    } else if (entry->d_type == DT_REG && IsMp3Name(name)) {
      const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      bytes += ReadEnds(fd);
      close(fd);
      ++files;
      path += '\n';
      std::fwrite(path.data(), 1, path.size(), stdout);
    }
  }
  path.resize(base);
  closedir(folder);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: baseline_walker DIR\n");
    return 2;
  }
  std::string path = argv[1];
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  long files = 0;
  long bytes = 0;
  Walk(path, files, bytes);
  std::fprintf(stderr, "%ld files, %ld bytes read\n", files, bytes);
  return 0;
}
