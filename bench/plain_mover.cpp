// The floor for a move: performs a plan as printed by 'sorrelwright-cli move --dry-run' (lines
// "mkdir\tFOLDER" and "move\tSOURCE\tTARGET") with plain mkdir and a rename that never replaces.
// Between file systems it copies in the kernel into a new file at the target, keeps the
// permission bits and the modification time, flushes the copy and removes the source: the least
// a move may do there without risking the file.
//
// With --undoable FOLDER it is the floor of a move that can be undone: it first reads each
// file's tags as bare as a plan needs them (open, the first 4 KiB, the last 128 bytes, close)
// and looks at it once (lstat), then writes a record of the whole move (a line a file: both
// paths, size and time) to FOLDER/journal and flushes it and the folder before the first file
// moves, and appends and flushes a line saying it is done at the end.
// With --backwards it performs the plan the other way round, the floor of the move's undo: each
// file looked at once where the move left it, recorded, moved back, the folders the plan made
// removed when empty.
//
// usage: plain_mover [--undoable FOLDER] [--backwards] PLAN
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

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

struct TPlan {
  std::vector<std::string> Folders;
  std::vector<std::pair<std::string, std::string>> Moves;  // source, target
};

TPlan ReadPlan(const char* path) {
  TPlan plan;
  std::ifstream text(path);
  for (std::string line; std::getline(text, line);) {
    const std::size_t tab = line.find('\t');
    const std::string kind = line.substr(0, tab);
    const std::string rest = tab == std::string::npos ? "" : line.substr(tab + 1);
    if (kind == "mkdir") plan.Folders.push_back(rest);
    if (kind != "move") continue;
    const std::size_t split = rest.find('\t');
    plan.Moves.emplace_back(rest.substr(0, split), rest.substr(split + 1));
  }
  return plan;
}

// The bare read of the tags a plan needs: the head, where an ID3v2 tag starts, and the ID3v1
// trailer.
void ReadTags(const std::string& path) {
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return;
  char head[4096];
  char tail[128];
  struct stat info {};
  if (::pread(file, head, sizeof head, 0) >= 0 && ::fstat(file, &info) == 0 &&
      info.st_size >= static_cast<off_t>(sizeof tail)) {
    (void)::pread(file, tail, sizeof tail, info.st_size - static_cast<off_t>(sizeof tail));
  }
  ::close(file);
}

bool AppendFlushed(const std::string& folder, const std::string& text) {
  ::mkdir(folder.c_str(), 0700);
  const std::string path = folder + "/journal";
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (file < 0) return false;
  bool ok = ::write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
            ::fsync(file) == 0;
  ok = ::close(file) == 0 && ok;
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ok = dir >= 0 && ::fsync(dir) == 0 && ok;
  if (dir >= 0) ::close(dir);
  return ok;
}

// What an undoable move knows of each file before it moves it, recorded and flushed.
bool RecordMoves(const std::string& journal, const TPlan& plan, bool backwards) {
  std::string record = backwards ? "undo\n" : "move\n";
  for (const auto& [source, target] : plan.Moves) {
    const std::string& from = backwards ? target : source;
    if (!backwards) ReadTags(from);
    struct stat info {};
    if (::lstat(from.c_str(), &info) != 0) return false;
    record += from + "\t" + (backwards ? source : target) + "\t" + std::to_string(info.st_size) +
              "\t" + std::to_string(info.st_mtim.tv_sec) + "." +
              std::to_string(info.st_mtim.tv_nsec) + "\n";
  }
  return AppendFlushed(journal, record);
}

}  // namespace

int main(int argc, char** argv) {
  std::string journal;
  bool backwards = false;
  int at = 1;
  for (; at < argc - 1; ++at) {
    const std::string option = argv[at];
    if (option == "--backwards") {
      backwards = true;
    } else if (option == "--undoable" && at + 1 < argc - 1) {
      journal = argv[++at];
    } else {
      break;
    }
  }
  if (at != argc - 1) {
    std::fprintf(stderr, "usage: plain_mover [--undoable FOLDER] [--backwards] PLAN\n");
    return 2;
  }
  const TPlan plan = ReadPlan(argv[at]);
  if (!journal.empty() && !RecordMoves(journal, plan, backwards)) {
    std::fprintf(stderr, "plain_mover: the record could not be written\n");
    return 1;
  }
  int failures = 0;
  const auto fail = [&failures](const std::string& what) {
    std::fprintf(stderr, "plain_mover: %s: %s\n", what.c_str(), std::strerror(errno));
    ++failures;
  };
  if (!backwards) {
    for (const std::string& folder : plan.Folders) {
      if (!MakeFolder(folder)) fail(folder);
    }
  }
  for (const auto& [source, target] : plan.Moves) {
    const bool ok = backwards ? Move(target, source) : Move(source, target);
    if (!ok) fail(source);
  }
  if (backwards) {
    for (auto folder = plan.Folders.rbegin(); folder != plan.Folders.rend(); ++folder)
      ::rmdir(folder->c_str());
  }
  if (!journal.empty() && !AppendFlushed(journal, "done\n")) fail(journal);
  return failures == 0 ? 0 : 1;
}
