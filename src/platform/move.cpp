#include "platform/move.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>

#include "faults.h"
#include "platform/new_file.h"
#include "platform/paths.h"
#include "system_calls.h"

namespace sorrelwright::platform {

namespace {

std::error_code ErrorOf(std::errc code) {
  return std::make_error_code(code);
}

// The fault switch's verdict on an operation about to be made.
std::error_code Injected(TOperation operation, std::string_view path = {}) {
  std::error_code error;
  InjectedFailure(operation, path, error);
  return error;
}

std::error_code Adopt(int fd, TFile& file) {
  if (fd < 0) return LastError();
  file = TFile(fd);
  return {};
}

// ---- filling the copy

// The pairs of devices between which copy_file_range refused; sendfile goes first there. Only a
// hint for speed: sendfile copies between any two regular files.
class TRefusedPairs {
 public:
  bool Contains(dev_t from, dev_t to) {
    std::lock_guard lock(FLock);
    return FPairs.contains({from, to});
  }
  void Add(dev_t from, dev_t to) {
    std::lock_guard lock(FLock);
    FPairs.insert({from, to});
  }

 private:
  std::mutex FLock;
  std::set<std::pair<dev_t, dev_t>> FPairs;
};

TRefusedPairs gKernelCopyRefused;

// Copies the whole file in the kernel: copy_file_range where the file systems allow it, else
// sendfile. No buffer of our own is needed.
std::error_code CopyBytes(int source, const struct stat& info, int copy, dev_t copyDevice) {
  if (auto error = Injected(TOperation::CopyData)) return error;
  loff_t position = 0;
  bool kernelCopy = !gKernelCopyRefused.Contains(info.st_dev, copyDevice);
  while (position < info.st_size) {
    const auto chunk =
        static_cast<std::size_t>(std::min<std::int64_t>(info.st_size - position, 1 << 30));
    if (kernelCopy) {
      const ssize_t n =
          Retry([&] { return ::copy_file_range(source, &position, copy, nullptr, chunk, 0); });
      if (n > 0) continue;
      if (n < 0 && errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
        return LastError();
      }
      if (n < 0) gKernelCopyRefused.Add(info.st_dev, copyDevice);
      kernelCopy = false;  // refused, or nothing copied: sendfile tells a short file from a refusal
      continue;
    }
    if (auto error = Injected(TOperation::Write)) return error;
    off_t offset = position;
    const ssize_t n = Retry([&] { return ::sendfile(copy, source, &offset, chunk); });
    if (n < 0) return LastError();
    if (n == 0) return ErrorOf(std::errc::io_error);  // the file got shorter while copied
    position = offset;
  }
  return {};
}

// Copies the regular file `from` into the folder as `name` and removes `from` once the copy is
// flushed and in place. The copy has no name until it is complete.
std::error_code CopyAcross(const std::string& from, const TFile& folder, dev_t folderDevice,
                           const std::string& folderPath, const std::string& name) {
  if (auto error = Injected(TOperation::Open, from)) return error;
  TFile source;
  if (auto error = Adopt(Retry([&] {
                           return ::open(from.c_str(),
                                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                         }),
                         source)) {
    return error;
  }
  if (auto error = Injected(TOperation::Stat, from)) return error;
  struct stat info {};
  if (::fstat(source.Fd(), &info) != 0) return LastError();
  if (!S_ISREG(info.st_mode)) return ErrorOf(std::errc::invalid_argument);
  TFileStatus status;
  FillStatus(info, status);

  TNewFile copy;
  if (auto error = copy.CreateIn(folder, folderPath, S_IRUSR | S_IWUSR)) return error;
  if (auto error = copy.KeepMetadataOf(source, status)) return error;
  if (auto error = CopyBytes(source.Fd(), info, copy.File().Fd(), folderDevice)) return error;
  if (auto error = SetModified(copy.File(), info.st_mtim)) return error;
  // Flushes the copy, then the folder: the new name is durable before the old one goes.
  if (auto error = copy.LinkNoReplace(name)) return error;
  if (auto removeError = Injected(TOperation::Remove, from)) {
    ::unlinkat(folder.Fd(), name.c_str(), 0);  // take the copy back: the file stays in one place
    return removeError;
  }
  if (::unlink(from.c_str()) != 0) {
    const auto removeError = LastError();
    ::unlinkat(folder.Fd(), name.c_str(), 0);
    return removeError;
  }
  return {};
}

// ---- folders beneath the root

// The folder's components without empty ones; EINVAL for "." and "..".
std::error_code SplitFolder(std::string_view folder, std::vector<std::string>& parts) {
  parts.clear();
  while (!folder.empty()) {
    const std::size_t slash = std::min(folder.find('/'), folder.size());
    const std::string_view part = folder.substr(0, slash);
    if (part == "." || part == "..") return ErrorOf(std::errc::invalid_argument);
    if (!part.empty()) parts.emplace_back(part);
    folder.remove_prefix(std::min(slash + 1, folder.size()));
  }
  return {};
}

std::string JoinFolder(const std::vector<std::string>& parts, std::size_t count) {
  std::string joined;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) joined += '/';
    joined += parts[i];
  }
  return joined;
}

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Opens the folder beneath `root` in one call, refusing every symbolic link on the way; ENOSYS
// on kernels without openat2.
std::error_code OpenBeneath(int root, const std::string& relative, TFile& folder) {
  static std::atomic<bool> missing{false};
  if (missing.load(std::memory_order_relaxed)) return ErrorOf(std::errc::function_not_supported);
  struct open_how how {};
  how.flags = kFolderFlags;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const auto fd =
      Retry([&] { return ::syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how); });
  if (fd < 0 && errno == ENOSYS) missing.store(true, std::memory_order_relaxed);
  return Adopt(static_cast<int>(fd), folder);
}

// Why a folder would not open with O_NOFOLLOW: ELOOP for a link, which the system reports as
// ENOTDIR when O_DIRECTORY is asked for too.
std::error_code NoFolderError(int at, const char* name) {
  const auto error = LastError();
  struct stat info {};
  if (error == std::errc::not_a_directory && ::fstatat(at, name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(info.st_mode)) {
    return ErrorOf(std::errc::too_many_symbolic_link_levels);
  }
  return error;
}

// Makes the folder `name` in the open folder `at` (when `create` is set; an existing one is
// taken as it is) and opens it with O_NOFOLLOW: a link in the way fails with ELOOP. `made` is its
// path below the root, added to `created` when it was made here.
std::error_code StepInto(int at, const char* name, const std::string& rootPath, std::string made,
                         bool create, TFile& folder, std::vector<std::string>& created) {
  if (create) {
    if (auto error = Injected(TOperation::MakeFolder, rootPath + "/" + made)) return error;
    if (::mkdirat(at, name, 0777) == 0) {
      created.push_back(std::move(made));
    } else if (errno != EEXIST) {
      return LastError();
    }
  }
  const int fd = Retry([&] { return ::openat(at, name, kFolderFlags | O_NOFOLLOW); });
  if (fd < 0) return NoFolderError(at, name);
  folder = TFile(fd);
  return {};
}

// Opens the folders one component at a time, first making each one when `create` is set; a link
// in the way fails with ELOOP. `parent` gets the folder above the last one, when there is one.
std::error_code WalkBeneath(int root, const std::string& rootPath,
                            const std::vector<std::string>& parts, bool create, TFile& folder,
                            TFile& parent, std::vector<std::string>& created) {
  if (parts.empty()) return Adopt(Retry([&] { return ::fcntl(root, F_DUPFD_CLOEXEC, 0); }), folder);
  TFile above;
  TFile current;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const int at = current.IsOpen() ? current.Fd() : root;
    TFile next;
    if (auto error = StepInto(at, parts[i].c_str(), rootPath, JoinFolder(parts, i + 1), create,
                              next, created)) {
      return error;
    }
    above = std::move(current);
    current = std::move(next);
  }
  folder = std::move(current);
  parent = std::move(above);
  return {};
}

}  // namespace

std::error_code MoveFileNoReplace(const std::string& from, const std::string& to) {
  const auto error = RenameNoReplaceAt(AT_FDCWD, from, AT_FDCWD, to);
  if (error != std::errc::cross_device_link) return error;
  return MoveByCopy(from, to);
}

std::error_code MoveByCopy(const std::string& from, const std::string& to) {
  if (HasZeroByte(to)) return ErrorOf(std::errc::invalid_argument);
  const std::string folderPath = to.find('/') == std::string::npos ? "." : FolderPart(to);
  if (auto error = Injected(TOperation::Open, folderPath)) return error;
  TFile folder;
  if (auto error = Adopt(Retry([&] { return ::open(folderPath.c_str(), kFolderFlags); }), folder)) {
    return error;
  }
  struct stat info {};
  if (::fstat(folder.Fd(), &info) != 0) return LastError();
  return CopyAcross(from, folder, info.st_dev, folderPath, FileNamePart(to));
}

std::error_code EntryStatusOf(const std::string& path, TFileStatus& status) {
  if (HasZeroByte(path)) return ErrorOf(std::errc::invalid_argument);
  if (auto error = Injected(TOperation::Stat, path)) return error;
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return LastError();
  FillStatus(info, status);
  return {};
}

std::error_code TRootedMover::OpenRoot(bool create) {
  if (FRoot.IsOpen()) return {};
  const std::string root = FRootPath.empty() ? "/" : FRootPath;
  if (HasZeroByte(root)) return ErrorOf(std::errc::invalid_argument);
  if (create && !FolderExists(root)) {
    if (auto error = platform::MakeFolders(root)) return error;
  }
  if (auto error = Injected(TOperation::Open, root)) return error;
  return Adopt(Retry([&] { return ::open(root.c_str(), kFolderFlags); }), FRoot);
}

std::error_code TRootedMover::OpenFolder(const std::string& folder, TFolderAccess access,
                                         std::vector<std::string>& created) {
  const bool create = access != TFolderAccess::Open;
  if (FFolder.IsOpen() && folder == FFolderAsGiven) return {};
  std::vector<std::string> parts;
  if (auto error = SplitFolder(folder, parts)) return error;
  const std::string name = JoinFolder(parts, parts.size());
  if (FFolder.IsOpen() && FFolderName == name) return {};
  FFolder.Close();
  if (auto error = OpenRoot(create)) return error;
  if (HasZeroByte(name)) return ErrorOf(std::errc::invalid_argument);
  FFolderDevice.reset();  // asked for when a copy needs it
  std::error_code error = OpenInParent(parts, access, created);
  if (error == std::errc::function_not_supported && !parts.empty() &&
      access != TFolderAccess::Make) {
    if (auto injected = Injected(TOperation::Open, FRootPath + "/" + name)) return injected;
    error = OpenBeneath(FRoot.Fd(), name, FFolder);
  }
  const bool walk = error == std::errc::function_not_supported ||
                    error == std::errc::resource_unavailable_try_again ||
                    (create && error == std::errc::no_such_file_or_directory);
  if (walk) {
    FParent.Close();
    error = WalkBeneath(FRoot.Fd(), FRootPath, parts, create, FFolder, FParent, created);
    FParentName = error || parts.empty() ? "" : JoinFolder(parts, parts.size() - 1);
  }
  if (!error) {
    FFolderName = name;
    FFolderAsGiven = folder;
  }
  return error;
}

// The albums of one artist lie side by side: a folder whose parent is the one kept from the last
// walk is opened (or made) from there, in one step. ENOSYS when the parent is another one.
std::error_code TRootedMover::OpenInParent(const std::vector<std::string>& parts,
                                           TFolderAccess access,
                                           std::vector<std::string>& created) {
  const auto other = ErrorOf(std::errc::function_not_supported);
  if (!FParent.IsOpen() || parts.size() < 2 || JoinFolder(parts, parts.size() - 1) != FParentName) {
    return other;
  }
  if (!ParentInPlace()) {
    FParent.Close();
    return other;
  }
  std::vector<std::string> made;
  const auto error =
      StepInto(FParent.Fd(), parts.back().c_str(), FRootPath, JoinFolder(parts, parts.size()),
               access != TFolderAccess::Open, FFolder, made);
  created.insert(created.end(), made.begin(), made.end());
  // Gone meanwhile: the walk from the root finds out what is left.
  if (error == std::errc::no_such_file_or_directory) {
    FParent.Close();
    return other;
  }
  return error;
}

// Another program may have moved the kept parent meanwhile, out of the root even: it is used only
// while its name beneath the root, resolved in one step without links, still names it.
bool TRootedMover::ParentInPlace() const {
  TFile now;
  if (OpenBeneath(FRoot.Fd(), FParentName, now)) return false;
  struct stat kept {
  }, found{};
  return ::fstat(FParent.Fd(), &kept) == 0 && ::fstat(now.Fd(), &found) == 0 &&
         kept.st_dev == found.st_dev && kept.st_ino == found.st_ino;
}

std::error_code TRootedMover::MakeFolders(const std::string& folder,
                                          std::vector<std::string>& created) {
  return OpenFolder(folder, TFolderAccess::Make, created);
}

std::error_code TRootedMover::MoveInto(const std::string& from, const std::string& folder,
                                       const std::string& name, std::vector<std::string>& created,
                                       std::optional<dev_t> sourceDevice) {
  if (HasZeroByte(from)) return ErrorOf(std::errc::invalid_argument);
  if (auto error = OpenFolder(folder, TFolderAccess::OpenOrMake, created)) return error;
  if (!sourceDevice || !FRenameRefused.contains(*sourceDevice)) {
    const auto error = RenameNoReplaceAt(AT_FDCWD, from, FFolder.Fd(), name);
    if (error != std::errc::cross_device_link) return error;
    if (sourceDevice) FRenameRefused.insert(*sourceDevice);
  }
  if (!FFolderDevice) {
    struct stat info {};
    if (::fstat(FFolder.Fd(), &info) != 0) return LastError();
    FFolderDevice = info.st_dev;
  }
  return CopyAcross(from, FFolder, *FFolderDevice, FRootPath + "/" + FFolderName, name);
}

void TRootedMover::RemoveEmptyFolders(const std::vector<std::string>& created) {
  std::vector<std::string> none;
  for (auto made = created.rbegin(); made != created.rend(); ++made) {
    const std::size_t slash = made->rfind('/');
    const std::string parent = slash == std::string::npos ? "" : made->substr(0, slash);
    const std::string last = slash == std::string::npos ? *made : made->substr(slash + 1);
    if (OpenFolder(parent, TFolderAccess::Open, none)) return;
    ::unlinkat(FFolder.Fd(), last.c_str(), AT_REMOVEDIR);  // fails, as it should, when not empty
  }
  FFolder.Close();  // it and the parent kept may name a folder just removed
  FParent.Close();
}

}  // namespace sorrelwright::platform
