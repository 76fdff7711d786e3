// The floor a scan is measured against: walk a tree depth first, and for each "*.mp3" file (any
// letter case) open it once, read its first 4 KiB and its last 128 bytes, close it and print its
// path. Hidden folders and links are not followed, as in the real search. No tags are parsed.
// With --threads N (N > 1) the walk stays on the main thread and N threads open and read the
// files it finds, each printing the paths it has read (in no particular order).
//
// usage: baseline_walker [--threads N] DIR
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

bool IsMp3Name(const char* name) {
  const std::size_t length = std::strlen(name);
  return length >= 4 && strcasecmp(name + length - 4, ".mp3") == 0;
}

// Reads what a tag reader needs to see; returns the bytes read, so the work cannot be skipped.
long ReadEnds(int fd) {
  thread_local char head[4096];
  thread_local char tail[128];
  long total = 0;
  const ssize_t first = pread(fd, head, sizeof head, 0);
  if (first > 0) total += first;
  struct stat status;
  if (fstat(fd, &status) == 0 && status.st_size >= static_cast<off_t>(sizeof tail)) {
    const ssize_t last =
        pread(fd, tail, sizeof tail, status.st_size - static_cast<off_t>(sizeof tail));
    if (last > 0) total += last;
  }
  return total;
}

// Opens, reads and closes one file; prints its path into `out`.
void ReadFile(std::string& path, std::string& out, long& files, long& bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  bytes += ReadEnds(fd);
  close(fd);
  ++files;
  out += path;
  out += '\n';
  if (out.size() >= (1 << 16)) {
    std::fwrite(out.data(), 1, out.size(), stdout);
    out.clear();
  }
}

// The paths the walk has found, for the reading threads.
class TQueue {
 public:
  void Push(const std::string& path) {
    {
      std::lock_guard lock(FLock);
      FPaths.push_back(path);
    }
    FReady.notify_one();
  }
  void Close() {
    {
      std::lock_guard lock(FLock);
      FClosed = true;
    }
    FReady.notify_all();
  }
  bool Pop(std::string& path) {
    std::unique_lock lock(FLock);
    FReady.wait(lock, [this] { return !FPaths.empty() || FClosed; });
    if (FPaths.empty()) return false;
    path = std::move(FPaths.front());
    FPaths.pop_front();
    return true;
  }

 private:
  std::mutex FLock;
  std::condition_variable FReady;
  std::deque<std::string> FPaths;
  bool FClosed = false;
};

struct TWalk {
  TQueue* Queue = nullptr;  // null: the walk reads the files itself
  std::string Out;
  long Files = 0;
  long Bytes = 0;
};

void Walk(std::string& path, TWalk& walk) {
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
      Walk(path, walk);
    } else if (entry->d_type == DT_REG && IsMp3Name(name)) {
      if (walk.Queue != nullptr) {
        walk.Queue->Push(path);
      } else {
        ReadFile(path, walk.Out, walk.Files, walk.Bytes);
      }
    }
  }
  path.resize(base);
  closedir(folder);
}

}  // namespace

int main(int argc, char** argv) {
  int threads = 1;
  if (argc == 4 && std::strcmp(argv[1], "--threads") == 0) {
    threads = std::atoi(argv[2]);
    argv += 2;
    argc -= 2;
  }
  if (argc != 2 || threads < 1) {
    std::fprintf(stderr, "usage: baseline_walker [--threads N] DIR\n");
    return 2;
  }
  std::string path = argv[1];
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  TWalk walk;
  TQueue queue;
  std::vector<std::thread> readers;
  std::vector<TWalk> results(static_cast<std::size_t>(threads));
  if (threads > 1) {
    walk.Queue = &queue;
    for (TWalk& result : results) {
      readers.emplace_back([&queue, &result] {
        std::string file;
        while (queue.Pop(file)) ReadFile(file, result.Out, result.Files, result.Bytes);
        std::fwrite(result.Out.data(), 1, result.Out.size(), stdout);
      });
    }
  }
  Walk(path, walk);
  queue.Close();
  for (std::thread& reader : readers) reader.join();
  std::fwrite(walk.Out.data(), 1, walk.Out.size(), stdout);
  for (const TWalk& result : results) {
    walk.Files += result.Files;
    walk.Bytes += result.Bytes;
  }
  std::fprintf(stderr, "%ld files, %ld bytes read\n", walk.Files, walk.Bytes);
  return 0;
}
