#include "platform/move.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/files.h"
#include "platform/paths.h"

namespace sorrelwright::platform {

namespace {

// Creates a fresh, hidden file in `folder`; short, so that a long target name cannot make it
// too long.
std::error_code CreateTemporary(const std::string& folder, std::string& path, TFile& file) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = folder + ".sw-move-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const auto error = CreateNew(path, S_IRUSR | S_IWUSR, file);
    if (error != std::errc::file_exists) return error;
  }
  return std::make_error_code(std::errc::file_exists);
}

// Writes the copy: the bytes, flushed, then the original's permission bits and time.
std::error_code FillCopy(const TFile& source, const TFileStatus& status, TFile& copy) {
  if (auto error = CopyData(source, 0, status.Size, copy)) return error;
  if (auto error = Sync(copy)) return error;
  if (auto error = SetMode(copy, status.Mode & 07777)) return error;
  if (auto error = SetModified(copy, status.Modified)) return error;
  return copy.Close();
}

// Copies `from` to `to` across file systems; the copy appears at `to` complete or not at all.
std::error_code CopyInPlace(const std::string& from, const std::string& to) {
  TFile source;
  if (auto error = OpenForReading(from, source)) return error;
  TFileStatus status;
  if (auto error = StatusOf(source, status)) return error;
  if (!S_ISREG(status.Mode)) return std::make_error_code(std::errc::invalid_argument);

  const std::string folder = FolderPart(to);
  std::string temporary;
  TFile copy;
  if (auto error = CreateTemporary(folder, temporary, copy)) return error;
  std::error_code error = FillCopy(source, status, copy);
  // Same file system now, so this never replaces a file that appeared meanwhile.
  if (!error) error = RenameNoReplace(temporary, to);
  if (error) {
    copy.Close();
    RemoveFile(temporary);
    return error;
  }
  SyncFolder(folder);
  return {};
}

}  // namespace

std::error_code MoveFileNoReplace(const std::string& from, const std::string& to) {
  const auto error = RenameNoReplace(from, to);
  if (error != std::errc::cross_device_link) return error;
  return MoveByCopy(from, to);
}

std::error_code MoveByCopy(const std::string& from, const std::string& to) {
  if (auto copyError = CopyInPlace(from, to)) return copyError;
  if (auto removeError = RemoveFile(from)) {
    // The original cannot go: take the copy back, so that the file is not there twice.
    RemoveFile(to);
    return removeError;
  }
  return {};
}

}  // namespace sorrelwright::platform
