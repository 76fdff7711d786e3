// The floor for a save of many files: each MP3 file below the folder rewritten durably, the least
// a rewrite may do without risking the file. Per file: a copy of it in a new file beside it, a
// flush of the copy, a rename over the old file, a flush of the folder. A fix of the same files
// does that and more: it reads the tags, builds a new one, records the undo journal, renames.
//
// usage: durable_rewrite FOLDER
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

bool IsMp3(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return extension == ".mp3";
}

bool CopyWhole(int source, int copy, off_t size) {
  loff_t from = 0;
  while (from < size) {
    const ssize_t n =
        ::copy_file_range(source, &from, copy, nullptr, static_cast<std::size_t>(size - from), 0);
    if (n <= 0) return false;
  }
  return true;
}

bool SyncFolder(const std::string& folder) {
  const int handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return false;
  const bool ok = ::fsync(handle) == 0;
  ::close(handle);
  return ok;
}

bool RewriteDurably(const std::filesystem::path& path) {
  const std::string file = path.string();
  const std::string fresh = file + "~";
  const int source = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return false;
  struct stat info {};
  const int copy = ::fstat(source, &info) == 0
                       ? ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)
                       : -1;
  bool ok = copy >= 0 && CopyWhole(source, copy, info.st_size) &&
            ::fchmod(copy, info.st_mode & 07777) == 0 && ::fsync(copy) == 0;
  if (copy >= 0) ok = ::close(copy) == 0 && ok;
  ::close(source);
  ok = ok && ::rename(fresh.c_str(), file.c_str()) == 0;
  if (!ok) {
    ::unlink(fresh.c_str());
    return false;
  }
  return SyncFolder(path.parent_path().string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: durable_rewrite FOLDER\n");
    return 2;
  }
  std::size_t done = 0, failed = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[1])) {
    if (!entry.is_regular_file() || !IsMp3(entry.path())) continue;
    ++(RewriteDurably(entry.path()) ? done : failed);
  }
  std::printf("%zu rewritten, %zu failed\n", done, failed);
  return failed == 0 ? 0 : 1;
}
