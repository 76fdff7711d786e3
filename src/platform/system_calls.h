// Helpers of the platform layer's own files around the system calls: the error of the last
// call, a call repeated while a signal interrupts it, and a status from stat(2)'s record.
#pragma once

#include <sys/stat.h>

#include <cerrno>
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

}  // namespace sorrelwright::platform
