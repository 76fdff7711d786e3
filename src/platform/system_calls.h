// Helpers of the platform layer's own files around the system calls: the error of the last
// call, a call repeated while a signal interrupts it, and a status from stat(2)'s record.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/files.h"

namespace sorrelwright::platform {

inline std::error_code LastError() {
  return std::error_code(errno, std::generic_category());
}

// Runs a system call again while a signal interrupts it.
template <class Call>
auto Retry(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

inline void FillStatus(const struct stat& info, TFileStatus& status) {
  status.Size = info.st_size;
  status.Mode = info.st_mode;
  status.Owner = info.st_uid;
  status.Group = info.st_gid;
  status.Device = info.st_dev;
  status.Inode = info.st_ino;
  status.Modified = info.st_mtim;
  status.Changed = info.st_ctim;
}

// Calls on names in an open folder (AT_FDCWD: the working folder), for the new files and the
// moves of this layer: they reach the folder that was opened wherever it lies now. `shown` is
// the path the fault switch sees.

// Opens the folder `name` (empty: `at` itself) with O_PATH, to make and name files in.
std::error_code OpenFolderIn(int at, const std::string& name, TFile& folder);
// Flushes the entries of a folder opened by OpenFolderIn.
std::error_code SyncFolder(const TFile& folder);
// A file without a name in the folder (O_TMPFILE); EOPNOTSUPP (or EISDIR or EINVAL on older
// systems) when the file system cannot.
std::error_code CreateUnnamedIn(const TFile& folder, const std::string& shown, mode_t mode,
                                TFile& file);
// Gives a file made by CreateUnnamedIn the name `name` in the folder; EEXIST when it is taken.
std::error_code LinkUnnamedIn(const TFile& file, const TFile& folder, const std::string& name,
                              const std::string& shown);
// A file that must not exist yet, for writing and reading back, never through a link.
std::error_code CreateHiddenIn(const TFile& folder, const std::string& name,
                               const std::string& shown, mode_t mode, TFile& file);
// Renames `from` to `to` in the folder, replacing a file at `to` atomically.
std::error_code ReplaceByRenameIn(const TFile& folder, const std::string& from,
                                  const std::string& to);
// Renames `from` to `to`, each in its folder, never replacing a file at `to`; EXDEV between file
// systems. Where RENAME_NOREPLACE is missing, a hard link fails when the name is taken.
std::error_code RenameNoReplaceAt(int fromFolder, const std::string& from, int toFolder,
                                  const std::string& to);

}  // namespace sorrelwright::platform
