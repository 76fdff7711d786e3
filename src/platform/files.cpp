/*
 * Wraps Linux file calls as functions that report failure by a std::error_code, empty on success,
 * and hand their results back through reference parameters. Typically Precheck comes first,
 * refusing a path with a zero byte and letting the fault switch fail the call in its place; then
 * the system call runs and errno becomes the returned error. Descriptors are owned by TFile, which
 * closes them when it is destroyed or assigned over, so an early return still closes what was
 * opened. Functions that take a folder handle act relative to it, and keep to that folder even
 * when its path is renamed meanwhile.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "faults.h"
#include "platform/paths.h"
#include "system_calls.h"

namespace sorrelwright::platform {

namespace {

std::error_code Refused() {
  return std::make_error_code(std::errc::invalid_argument);
}

// Checks the zero-byte rule and the fault switch; a non-empty result means: do not call.
std::error_code Precheck(TOperation operation, const std::string& path) {
  // The kernel reads a path up to its first zero byte, so "a\0b" would act on the file "a".
  if (HasZeroByte(path)) return Refused();
  std::error_code injected;
  if (InjectedFailure(operation, path, injected)) return injected;
  return {};
}

// For calls on an open file: they are counted, but having no path they cannot match a
// FailCallsOnPaths rule. The error stays empty unless a failure is injected, so the returned bool
// is not needed.
std::error_code Precheck(TOperation operation) {
  std::error_code injected;
  InjectedFailure(operation, injected);
  return injected;
}

// Opens `name` in the open folder `at` (AT_FDCWD: the working folder); `shown` is its path for the
// fault switch.
std::error_code OpenAt(int at, const std::string& name, const std::string& shown, int flags,
                       mode_t mode, TFile& file) {
  // Precheck looks at `shown`, which may differ from `name`, so the name the kernel gets is
  // checked by itself.
  if (HasZeroByte(name)) return Refused();
  if (auto error = Precheck(TOperation::Open, shown)) return error;
  // O_CLOEXEC keeps the descriptor out of programs started by another thread. The mode matters
  // only when the flags create a file, and the umask is taken off it.
  const int fd = Retry([&] { return ::openat(at, name.c_str(), flags | O_CLOEXEC, mode); });
  if (fd < 0) return LastError();
  file = TFile(fd);
  return {};
}

std::error_code OpenWith(const std::string& path, int flags, mode_t mode, TFile& file) {
  return OpenAt(AT_FDCWD, path, path, flags, mode, file);
}

// O_EXCL makes the open fail when the name is taken, even by a dangling link, so the caller knows
// the file is its own.
constexpr int kHiddenFlags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;

}  // namespace

// Closes the file held so far, then takes over the other's descriptor. Without the self check, a
// file assigned to itself would be closed. An error from that close is dropped; a caller who needs
// it calls Close first.
TFile& TFile::operator=(TFile&& other) noexcept {
  if (this != &other) {
    Close();
    FFd = other.Release();
  }
  return *this;
}

TFile::~TFile() {
  Close();
}

// Gives up ownership: the caller must close the descriptor, and the destructor then finds -1 and
// does nothing.
int TFile::Release() {
  const int fd = FFd;
  FFd = -1;
  return fd;
}

std::error_code TFile::Close() {
  if (FFd < 0) return {};
  const int fd = Release();
  // Linux closes the descriptor even when close reports EINTR, so it is not retried.
  if (::close(fd) != 0 && errno != EINTR) return LastError();
  return {};
}

std::error_code StatusOf(const std::string& path, TFileStatus& status) {
  if (auto error = Precheck(TOperation::Stat, path)) return error;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return LastError();
  FillStatus(info, status);
  return {};
}

std::error_code StatusOf(const TFile& file, TFileStatus& status) {
  if (auto error = Precheck(TOperation::Stat)) return error;
  struct stat info {};
  if (::fstat(file.Fd(), &info) != 0) return LastError();
  FillStatus(info, status);
  return {};
}

// A failed look counts as no, so false can also mean that a folder on the way may not be searched.
// Links are followed: a link to a regular file gives true.
bool FileExists(const std::string& path) {
  TFileStatus status;
  return !StatusOf(path, status) && S_ISREG(status.Mode);
}

bool FolderExists(const std::string& path) {
  TFileStatus status;
  return !StatusOf(path, status) && S_ISDIR(status.Mode);
}

bool MayWrite(const std::string& path) {
  // An empty path stands for the working folder. access judges by the real user, not the effective
  // one.
  return !HasZeroByte(path) && ::access(path.empty() ? "." : path.c_str(), W_OK) == 0;
}

std::error_code ClearReadOnly(const std::string& path) {
  TFileStatus status;
  if (auto error = StatusOf(path, status)) return error;
  if (status.Mode & S_IWUSR) return {};
  if (auto error = Precheck(TOperation::Chmod, path)) return error;
  // Adds the owner's write bit and keeps the other permission bits: 0444 becomes 0644. The mask
  // 07777 drops the file type, which is part of Mode but not of a permission.
  if (::chmod(path.c_str(), (status.Mode & 07777) | S_IWUSR) != 0) return LastError();
  return {};
}

std::error_code OpenForReading(const std::string& path, TFile& file) {
  // Without O_NONBLOCK, opening a named pipe waits until some program opens its other end: a
  // search over a folder holding one would hang. Reads of regular files ignore the flag.
  return OpenWith(path, O_RDONLY | O_NONBLOCK, 0, file);
}

std::error_code OpenForReadWrite(const std::string& path, TFile& file) {
  return OpenWith(path, O_RDWR, 0, file);
}

std::error_code OpenExclusive(const std::string& path, TFile& file) {
  // Opened into a local, so that a refused lock closes it again and leaves the caller's file as it
  // was.
  TFile opened;
  // O_NONBLOCK: a named pipe put at the path meanwhile must not make the open wait.
  if (auto error = OpenWith(path, O_RDONLY | O_NONBLOCK, 0, opened)) return error;
  if (auto error = LockExclusive(opened)) return error;
  file = std::move(opened);
  return {};
}

// Does not wait: a lock held through another open of the file comes back at once as EWOULDBLOCK.
// The lock belongs to the open file, and ends when its last descriptor is closed.
std::error_code LockExclusive(const TFile& file) {
  if (auto error = Precheck(TOperation::Lock)) return error;
  if (Retry([&] { return ::flock(file.Fd(), LOCK_EX | LOCK_NB); }) != 0) return LastError();
  return {};
}

// Empties a file that is already there, and leaves its mode alone; `mode` is for a new file.
// CreateNew instead fails with EEXIST.
std::error_code CreateForWriting(const std::string& path, mode_t mode, TFile& file) {
  return OpenWith(path, O_WRONLY | O_CREAT | O_TRUNC, mode, file);
}

std::error_code CreateNew(const std::string& path, mode_t mode, TFile& file) {
  return OpenWith(path, O_WRONLY | O_CREAT | O_EXCL, mode, file);
}

// With O_APPEND each write goes to the end as it is at that moment, also when another program has
// added to the file since.
std::error_code OpenForAppending(const std::string& path, mode_t mode, TFile& file) {
  return OpenWith(path, O_WRONLY | O_CREAT | O_APPEND, mode, file);
}

std::error_code OpenLocked(const std::string& path, TFile& file) {
  return OpenLockFile(path, TLockKind::Exclusive, true, file);
}

// Creates the lock file if need be, readable and writable by its owner alone. With `wait` the call
// blocks until the lock is free; without it a held lock is an error. The lock lasts as long as
// `file` keeps the descriptor open.
std::error_code OpenLockFile(const std::string& path, TLockKind kind, bool wait, TFile& file) {
  TFile opened;
  if (auto error = OpenWith(path, O_RDWR | O_CREAT, 0600, opened)) return error;
  if (auto error = Precheck(TOperation::Lock)) return error;
  const int operation = (kind == TLockKind::Shared ? LOCK_SH : LOCK_EX) | (wait ? 0 : LOCK_NB);
  if (Retry([&] { return ::flock(opened.Fd(), operation); }) != 0) return LastError();
  file = std::move(opened);
  return {};
}

std::error_code CreateHidden(const std::string& path, mode_t mode, TFile& file) {
  return OpenWith(path, kHiddenFlags, mode, file);
}

std::error_code CreateHiddenIn(const TFile& folder, const std::string& name,
                               const std::string& shown, mode_t mode, TFile& file) {
  return OpenAt(folder.Fd(), name, shown, kHiddenFlags, mode, file);
}

// The file has no name until LinkUnnamedIn gives it one; closed before that, it vanishes and
// leaves nothing to clean up. A file system without O_TMPFILE reports an error, for which the
// caller needs another way, such as CreateHiddenIn.
std::error_code CreateUnnamedIn(const TFile& folder, const std::string& shown, mode_t mode,
                                TFile& file) {
  if (auto error = Precheck(TOperation::CreateUnnamed, shown)) return error;
  const int fd =
      Retry([&] { return ::openat(folder.Fd(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode); });
  if (fd < 0) return LastError();
  file = TFile(fd);
  return {};
}

std::error_code LinkUnnamedIn(const TFile& file, const TFile& folder, const std::string& name,
                              const std::string& shown) {
  if (HasZeroByte(name)) return Refused();
  if (auto error = Precheck(TOperation::Link, shown)) return error;
  // Through /proc any user may link the file; without /proc, AT_EMPTY_PATH (which may need a
  // privilege).
  const std::string self = "/proc/self/fd/" + std::to_string(file.Fd());
  // AT_SYMLINK_FOLLOW is needed because the /proc entry is a link to the open file; without it the
  // link itself would be meant. An existing target is not replaced but gives EEXIST.
  if (::linkat(AT_FDCWD, self.c_str(), folder.Fd(), name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    return {};
  }
  // ENOENT has two causes: /proc is not mounted, or the target folder is gone. Only when
  // /proc/self/fd is missing too is the second way tried.
  if (errno != ENOENT || ::access("/proc/self/fd", F_OK) == 0) return LastError();
  if (::linkat(file.Fd(), "", folder.Fd(), name.c_str(), AT_EMPTY_PATH) == 0) return {};
  return LastError();
}

// O_PATH gives a handle that only marks the place: it serves as the base of the calls ending in
// In, and needs no read permission on the folder. An empty name means the folder `at` itself.
std::error_code OpenFolderIn(int at, const std::string& name, TFile& folder) {
  if (HasZeroByte(name)) return Refused();
  const int fd = Retry([&] {
    return ::openat(at, name.empty() ? "." : name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  });
  if (fd < 0) return LastError();
  folder = TFile(fd);
  return {};
}

// A handle from OpenFolderIn is O_PATH, on which fsync fails with EBADF, so the folder is opened
// once more for reading through it.
std::error_code SyncFolder(const TFile& folder) {
  TFile handle;
  if (auto error = OpenAt(folder.Fd(), ".", ".", O_RDONLY | O_DIRECTORY, 0, handle)) {
    return error;
  }
  return Sync(handle);
}

std::error_code FileSize(const TFile& file, std::int64_t& size) {
  TFileStatus status;
  if (auto error = StatusOf(file, status)) return error;
  size = status.Size;
  return {};
}

// Reads until `count` bytes are there or the file ends, so `got` below `count` without an error
// means the end. The file's own position is neither used nor moved, and the fault switch counts
// one Read however many pread calls it takes.
std::error_code ReadAt(const TFile& file, std::int64_t offset, void* buffer, std::size_t count,
                       std::size_t& got) {
  got = 0;
  if (auto error = Precheck(TOperation::Read)) return error;
  if (offset < 0) return Refused();
  auto* bytes = static_cast<char*>(buffer);
  while (got < count) {
    const ssize_t n =
        Retry([&] { return ::pread(file.Fd(), bytes + got, count - got, offset + got); });
    if (n < 0) return LastError();
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return {};
}

std::error_code ReadWholeFile(const std::string& path, std::string& bytes) {
  TFile file;
  if (auto error = OpenForReading(path, file)) return error;
  std::int64_t size = 0;
  if (auto error = FileSize(file, size)) return error;
  // The one spare byte lets a single ReadAt prove the end: for 10 bytes the buffer has 11, 10
  // arrive, and the loop stops. A file that reports size 0 but holds 3 bytes, as some under /proc
  // do, is read with buffers of 1, 2 and 4.
  bytes.assign(static_cast<std::size_t>(size > 0 ? size : 0) + 1, '\0');
  std::size_t length = 0;
  for (;;) {
    if (length == bytes.size()) bytes.resize(bytes.size() * 2);
    std::size_t got = 0;
    if (auto error = ReadAt(file, static_cast<std::int64_t>(length), bytes.data() + length,
                            bytes.size() - length, got)) {
      return error;
    }
    length += got;
    if (length < bytes.size()) break;  // ReadAt returns less only at the end of the file
  }
  bytes.resize(length);
  return {};
}

// Writes at the file's own position and goes on after a short write. On an error part of the data
// may already be in the file.
std::error_code WriteAll(const TFile& file, const void* data, std::size_t count) {
  if (auto error = Precheck(TOperation::Write)) return error;
  const auto* bytes = static_cast<const char*>(data);
  while (count > 0) {
    const ssize_t n = Retry([&] { return ::write(file.Fd(), bytes, count); });
    if (n < 0) return LastError();
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return {};
}

// Copies `count` bytes from `offset` of `from` to the current position of `to`. The kernel copy
// runs first, sparing the way through this program's memory; a plain loop does what is left. Both
// move the target's position, so the loop goes on exactly where the kernel copy stopped.
std::error_code CopyData(const TFile& from, std::int64_t offset, std::int64_t count,
                         const TFile& to) {
  if (auto error = Precheck(TOperation::CopyData)) return error;
  loff_t position = offset;
  bool kernelCopy = true;
  while (count > 0 && kernelCopy) {
    const auto chunk = static_cast<std::size_t>(std::min<std::int64_t>(count, 1 << 30));
    const ssize_t n =
        Retry([&] { return ::copy_file_range(from.Fd(), &position, to.Fd(), nullptr, chunk, 0); });
    if (n > 0) {
      count -= n;
    } else if (n == 0 || errno == EXDEV || errno == ENOSYS || errno == EINVAL ||
               errno == EOPNOTSUPP) {
      // Some file systems copy nothing without an error; the loop below then tells a short
      // source from a refusing file system.
      kernelCopy = false;
    } else {
      return LastError();
    }
  }
  // Allocated only when bytes are left to copy: 1 MiB, or nothing after a complete kernel copy.
  std::vector<char> buffer(count > 0 ? std::size_t{1} << 20 : 0);
  while (count > 0) {
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(count, buffer.size()));
    std::size_t got = 0;
    if (auto error = ReadAt(from, position, buffer.data(), want, got)) return error;
    // The source ended before `count` bytes were copied; success here would pass off a short copy
    // as whole.
    if (got == 0) return std::make_error_code(std::errc::io_error);
    if (auto error = WriteAll(to, buffer.data(), got)) return error;
    position += static_cast<loff_t>(got);
    count -= static_cast<std::int64_t>(got);
  }
  return {};
}

std::error_code Truncate(const TFile& file, std::int64_t size) {
  if (auto error = Precheck(TOperation::Truncate)) return error;
  if (Retry([&] { return ::ftruncate(file.Fd(), size); }) != 0) return LastError();
  return {};
}

std::error_code Sync(const TFile& file) {
  if (auto error = Precheck(TOperation::Sync)) return error;
  if (Retry([&] { return ::fsync(file.Fd()); }) != 0) return LastError();
  return {};
}

std::error_code SetMode(const TFile& file, mode_t mode) {
  if (auto error = Precheck(TOperation::Chmod)) return error;
  if (::fchmod(file.Fd(), mode) != 0) return LastError();
  return {};
}

// An owner or group of -1 stays unchanged. Linux may clear the set-user-ID and set-group-ID bits
// here, so a mode that has them must be set after the owner.
std::error_code SetOwner(const TFile& file, uid_t owner, gid_t group) {
  if (auto error = Precheck(TOperation::Chown)) return error;
  if (::fchown(file.Fd(), owner, group) != 0) return LastError();
  return {};
}

std::error_code SetModified(const TFile& file, const struct timespec& modified) {
  if (auto error = Precheck(TOperation::Chmod)) return error;
  // UTIME_OMIT leaves the access time as it is; the second entry is the modification time.
  const struct timespec times[2] = {{0, UTIME_OMIT}, modified};
  if (::futimens(file.Fd(), times) != 0) return LastError();
  return {};
}

// The list is sized by one call and fetched by the next. If it grows in between, ERANGE sends the
// loop back to ask the size again; if it shrinks, the buffer is cut to what came.
std::error_code ListAttributes(const TFile& file, std::vector<std::string>& names) {
  names.clear();
  if (auto error = Precheck(TOperation::Attributes)) return error;
  std::vector<char> buffer;
  for (;;) {
    const ssize_t size = ::flistxattr(file.Fd(), nullptr, 0);
    // A file system without attributes has none to list, so this is an empty result, not a
    // failure.
    if (size < 0) return errno == ENOTSUP ? std::error_code() : LastError();
    if (size == 0) return {};
    buffer.resize(static_cast<std::size_t>(size));
    const ssize_t got = ::flistxattr(file.Fd(), buffer.data(), buffer.size());
    if (got >= 0) {
      buffer.resize(static_cast<std::size_t>(got));
      break;
    }
    if (errno != ERANGE) return LastError();  // ERANGE: the list grew between the two calls
  }
  // Names stand one after another, each ended by a zero byte. For "user.a\0user.b\0" the start
  // goes 0, 7, 14, and 14 is the end.
  for (std::size_t start = 0; start < buffer.size();) {
    const std::string name(buffer.data() + start);
    start += name.size() + 1;
    names.push_back(name);
  }
  return {};
}

// Unlike listing, a missing attribute or a file system without attributes is an error here.
std::error_code GetAttribute(const TFile& file, const std::string& name, std::string& value) {
  if (auto error = Precheck(TOperation::Attributes)) return error;
  for (;;) {
    const ssize_t size = ::fgetxattr(file.Fd(), name.c_str(), nullptr, 0);
    if (size < 0) return LastError();
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got = ::fgetxattr(file.Fd(), name.c_str(), value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return {};
    }
    if (errno != ERANGE) return LastError();
  }
}

std::error_code SetAttribute(const TFile& file, const std::string& name, const std::string& value) {
  if (auto error = Precheck(TOperation::Attributes)) return error;
  // Flags 0: the attribute is created when missing and replaced when present.
  if (::fsetxattr(file.Fd(), name.c_str(), value.data(), value.size(), 0) != 0) return LastError();
  return {};
}

std::error_code RemoveAttribute(const TFile& file, const std::string& name) {
  if (auto error = Precheck(TOperation::Attributes)) return error;
  if (::fremovexattr(file.Fd(), name.c_str()) != 0) return LastError();
  return {};
}

// The target is replaced in one step: another program sees the old file or the new one, not a
// half-written one. Both paths must lie on the same file system, else EXDEV comes back.
std::error_code ReplaceByRename(const std::string& from, const std::string& to) {
  if (HasZeroByte(to)) return Refused();
  if (auto error = Precheck(TOperation::Rename, from)) return error;
  if (::rename(from.c_str(), to.c_str()) != 0) return LastError();
  return {};
}

std::error_code RenameNoReplace(const std::string& from, const std::string& to) {
  return RenameNoReplaceAt(AT_FDCWD, from, AT_FDCWD, to);
}

std::error_code RenameNoReplaceAt(int fromFolder, const std::string& from, int toFolder,
                                  const std::string& to) {
  if (HasZeroByte(to)) return Refused();
  if (auto error = Precheck(TOperation::Rename, from)) return error;
  // Called by number, so it does not depend on the C library having a wrapper. The kernel checks
  // for the target and renames in one step; a look beforehand would leave a gap in which another
  // program could create it.
  if (::syscall(SYS_renameat2, fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) ==
      0) {
    return {};
  }
  if (errno != EINVAL && errno != ENOSYS) return LastError();
  // File systems without RENAME_NOREPLACE: a hard link fails when the target exists.
  if (auto error = Precheck(TOperation::Link, to)) return error;
  if (::linkat(fromFolder, from.c_str(), toFolder, to.c_str(), 0) != 0) return LastError();
  // Until this succeeds the file has both names. If the old one cannot be removed, the new one is
  // taken away again, so that a failed call leaves the file where it was.
  if (::unlinkat(fromFolder, from.c_str(), 0) != 0) {
    const auto error = LastError();
    ::unlinkat(toFolder, to.c_str(), 0);
    return error;
  }
  return {};
}

std::error_code ReplaceByRenameIn(const TFile& folder, const std::string& from,
                                  const std::string& to) {
  if (HasZeroByte(to)) return Refused();
  if (auto error = Precheck(TOperation::Rename, from)) return error;
  if (::renameat(folder.Fd(), from.c_str(), folder.Fd(), to.c_str()) != 0) return LastError();
  return {};
}

std::error_code RemoveFile(const std::string& path) {
  if (auto error = Precheck(TOperation::Remove, path)) return error;
  if (::unlink(path.c_str()) != 0) return LastError();
  return {};
}

// Lets a caller learn that a name is too long before it does any work. The limit comes from the
// file system of the folder, which must exist; lengths are in bytes, so a letter outside ASCII
// counts more than once.
std::error_code CheckNameLength(const std::string& path) {
  if (HasZeroByte(path)) return Refused();
  const std::string folder = FolderPart(path);
  // pathconf returns -1 both for "no limit" and for a failure; only errno tells them apart, so it
  // must be zero before the call.
  errno = 0;
  long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  if (limit < 0) {
    if (errno != 0 && errno != EINVAL) return LastError();
    limit = NAME_MAX;  // no limit of its own: the system's
  }
  // PATH_MAX includes the closing zero byte, so a path of exactly that length is already too long.
  if (FileNameView(path).size() > static_cast<std::size_t>(limit) || path.size() >= PATH_MAX) {
    return std::make_error_code(std::errc::filename_too_long);
  }
  return {};
}

// Makes a path absolute and drops empty and "." parts: "/a//./b/" becomes "/a/b". Links are
// resolved only when a ".." occurs. When the working folder or the real path cannot be had, the
// best form so far is returned, so the result may still be relative or hold "..".
std::string AbsolutePath(const std::string& path) {
  if (path.empty()) return path;
  std::string whole = path;
  if (path.front() != '/') {
    std::vector<char> buffer(PATH_MAX);
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) return path;
    whole = std::string(buffer.data()) + "/" + path;
  }
  std::string plain;
  bool climbs = false;
  for (std::size_t start = 0; start < whole.size();) {
    const std::size_t end = std::min(whole.find('/', start), whole.size());
    const std::string_view part(whole.data() + start, end - start);
    climbs = climbs || part == "..";
    if (!part.empty() && part != ".") (plain += '/') += part;
    start = end + 1;
  }
  if (plain.empty()) return "/";
  // A ".." cannot just be struck out with the part before it: if "/a/l" links to "/x/y", then
  // "/a/l/../f" is "/x/f", not "/a/f". Only realpath knows that.
  if (!climbs) return plain;
  // The file itself may not be there yet (a name to give): its folder is resolved.
  const std::string name = FileNamePart(plain);
  const bool folderOnly = name == "..";
  char* real = ::realpath(folderOnly ? plain.c_str() : FolderPart(plain).c_str(), nullptr);
  if (real == nullptr) return plain;
  const std::string resolved = real;
  std::free(real);
  if (folderOnly) return resolved;
  return resolved == "/" ? "/" + name : resolved + "/" + name;
}

// rmdir refuses a folder that still holds something, so no content can be lost. The fault switch
// counts it as Remove, like RemoveFile.
std::error_code RemoveEmptyFolder(const std::string& path) {
  if (auto error = Precheck(TOperation::Remove, path)) return error;
  if (::rmdir(path.c_str()) != 0) return LastError();
  return {};
}

// Makes created, renamed and removed names in the folder last through a power cut; syncing a file
// does not promise that for its name.
std::error_code SyncFolder(const std::string& folder) {
  TFile handle;
  if (auto error = OpenWith(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY, 0, handle)) {
    return error;
  }
  return Sync(handle);
}

// Creates each missing part from the left: for "a/b" first "a", then "a/b". On an error the
// folders made so far stay.
std::error_code MakeFolders(const std::string& path) {
  if (HasZeroByte(path)) return Refused();
  if (FolderExists(path)) return {};  // the common case: one look, not one for each part
  std::string partial;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    partial = path.substr(0, slash);
    start = slash + 1;
    // Skips the empty part before a leading slash and the repeats from a double one: "a//b" gives
    // "a", "a/" and "a/b", and "a/" is passed over.
    if (partial.empty() || partial.back() == '/' || FolderExists(partial)) continue;
    if (auto error = Precheck(TOperation::MakeFolder, partial)) return error;
    // EEXIST is no failure, since another program may have made the folder just now. It may also
    // be a file, so the next line looks again.
    if (::mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST) return LastError();
    if (!FolderExists(partial)) return std::make_error_code(std::errc::not_a_directory);
  }
  return {};
}

std::error_code ResolveLinks(const std::string& path, std::string& target) {
  if (auto error = Precheck(TOperation::Stat, path)) return error;
  target = path;
  // Bounds the walk: two links that point to each other would otherwise never end. After 40 links
  // the error is ELOOP.
  for (int depth = 0; depth < 40; ++depth) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0) return LastError();
    if (!S_ISLNK(info.st_mode)) return {};
    std::vector<char> buffer(PATH_MAX);
    const ssize_t n = ::readlink(target.c_str(), buffer.data(), buffer.size());
    if (n < 0) return LastError();
    std::string next(buffer.data(), static_cast<std::size_t>(n));
    // An absolute target replaces the path; a relative one counts from the folder that holds the
    // link, not from the working folder.
    target = !next.empty() && next.front() == '/' ? next : FolderPart(target) + next;
  }
  return std::make_error_code(std::errc::too_many_symbolic_link_levels);
}

}  // namespace sorrelwright::platform
