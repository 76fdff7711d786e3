// The floor for a move: performs a plan as printed by 'sorrelwright-cli move --dry-run' (lines
// "mkdir\tFOLDER" and "move\tSOURCE\tTARGET") with plain mkdir and a rename that never replaces.
// Between file systems it copies in the kernel into a new file at the target, keeps the
// permission bits and the modification time, flushes the copy and removes the source: the least
// a move may do there without risking the file.
//
// usage: plain_mover PLAN
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

bool MakeFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST) return true;
  if (errno != ENOENT) return false;
  const std::size_t slash = folder.find_last_of('/', folder.size() - 2);
  return slash != std::string::npos && MakeFolder(folder.substr(0, slash + 1)) &&
         (::mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST);
}

bool CopyAcross(const std::string& from, const std::string& to) {
  const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return false;
  struct stat info {};
  const int copy = ::fstat(source, &info) == 0
                       ? ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)
                       : -1;
  bool ok = copy >= 0;
  loff_t position = 0;
  bool kernelCopy = true;
  while (ok && position < info.st_size) {
    const auto chunk = static_cast<std::size_t>(info.st_size - position);
    ssize_t n = kernelCopy ? ::copy_file_range(source, &position, copy, nullptr, chunk, 0) : -1;
    if (n > 0) continue;
    kernelCopy = false;
    off_t offset = position;
    n = ::sendfile(copy, source, &offset, chunk);
    ok = n > 0;
    position = offset;
  }
  const struct timespec times[2] = {{0, UTIME_OMIT}, info.st_mtim};
  ok = ok && ::fchmod(copy, info.st_mode & 07777) == 0 && ::futimens(copy, times) == 0 &&
       ::fsync(copy) == 0;
  if (copy >= 0) ok = ::close(copy) == 0 && ok;
  ::close(source);
  if (!ok) {
    ::unlink(to.c_str());
    return false;
  }
  return ::unlink(from.c_str()) == 0;
}

bool Move(const std::string& from, const std::string& to) {
  if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) ==
      0) {
    return true;
  }
  return errno == EXDEV && CopyAcross(from, to);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: plain_mover PLAN\n");
    return 2;
  }
  std::ifstream plan(argv[1]);
  int failures = 0;
  for (std::string line; std::getline(plan, line);) {
    const std::size_t tab = line.find('\t');
    const std::string kind = line.substr(0, tab);
    const std::string rest = tab == std::string::npos ? "" : line.substr(tab + 1);
    bool ok = true;
    if (kind == "mkdir") {
      ok = MakeFolder(rest);
    } else if (kind == "move") {
      const std::size_t split = rest.find('\t');
      ok = Move(rest.substr(0, split), rest.substr(split + 1));
    }
    if (!ok) {
      std::fprintf(stderr, "plain_mover: %s: %s\n", line.c_str(), std::strerror(errno));
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
