// Reading files and asking about them on POSIX: what the window and the command line may use.
// Every operation returns a std::error_code (the errno of the failing call) and never throws; a
// path holding a zero byte is refused with EINVAL. What changes files is in platform/files.h.
#pragma once

#include <sys/types.h>

#include <ctime>

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>

namespace sorrelwright::platform {

// An open file descriptor, closed when the object goes.
class TFile {
 public:
  TFile() = default;
  explicit TFile(int fd) : FFd(fd) {}
  TFile(TFile&& other) noexcept : FFd(other.Release()) {}
  TFile& operator=(TFile&& other) noexcept;
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;
  ~TFile();

  bool IsOpen() const { return FFd >= 0; }
  int Fd() const { return FFd; }
  int Release();
  // Closes now and reports a failing close (which can carry a delayed write error).
  std::error_code Close();

 private:
  int FFd = -1;
};

struct TFileStatus {
  std::int64_t Size = 0;
  mode_t Mode = 0;
  uid_t Owner = 0;
  gid_t Group = 0;
  dev_t Device = 0;
  ino_t Inode = 0;
  struct timespec Modified {};
  struct timespec Changed {};  // the last change of contents or metadata (ctime)
};

// A regular file (links followed) exists at the path.
bool FileExists(const std::string& path);
// A folder (links followed) exists at the path.
bool FolderExists(const std::string& path);
// This process may write to the file or folder at the path (access(2)); for messages only, as
// the answer may change at once.
bool MayWrite(const std::string& path);
// Status of the object at the path, links followed.
std::error_code StatusOf(const std::string& path, TFileStatus& status);
std::error_code StatusOf(const TFile& file, TFileStatus& status);

std::error_code OpenForReading(const std::string& path, TFile& file);
std::error_code FileSize(const TFile& file, std::int64_t& size);
// Reads up to `count` bytes at `offset`, fewer only at the end of the file; `got` says how many.
std::error_code ReadAt(const TFile& file, std::int64_t offset, void* buffer, std::size_t count,
                       std::size_t& got);
// Reads the whole file; a file that claims no size (or grows) is read to its end all the same.
std::error_code ReadWholeFile(const std::string& path, std::string& bytes);

// A file time in nanoseconds since the epoch, as the journal and a save's record keep it.
inline std::int64_t Nanoseconds(const struct timespec& time) {
  return std::int64_t{time.tv_sec} * 1000000000 + time.tv_nsec;
}

// ENAMETOOLONG when the last part of the path is longer than its folder allows, or the path
// longer than the system takes.
std::error_code CheckNameLength(const std::string& path);
// The path made absolute against the working folder (a relative path named from elsewhere
// means another file), without "." parts or repeated slashes, as the journal records paths.
// Links are not resolved, but for the folder of a path that climbs with "..": only the system
// knows where a ".." after a link leads.
std::string AbsolutePath(const std::string& path);
// The path a symbolic link (or chain of links) finally names; the path itself when it is none.
std::error_code ResolveLinks(const std::string& path, std::string& target);

}  // namespace sorrelwright::platform
