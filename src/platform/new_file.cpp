#include "platform/new_file.h"

#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "platform/paths.h"

namespace sorrelwright::platform {

namespace {

// A fresh hidden name: the prefix, 16 random hexadecimal digits, ".tmp". Always 34 bytes, so
// it fits any folder whatever the name of the file it stands in for.
std::string HiddenName() {
  std::array<unsigned char, 8> bytes{};
  if (::getrandom(bytes.data(), bytes.size(), GRND_NONBLOCK) !=
      static_cast<ssize_t>(bytes.size())) {
    // No random bytes yet (early boot): the process, the clock and a counter are unique enough,
    // as a name that exists is never used.
    static std::atomic<std::uint64_t> counter{0};
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::uint64_t mix = (static_cast<std::uint64_t>(::getpid()) << 40) ^
                              static_cast<std::uint64_t>(now.tv_nsec) ^
                              (static_cast<std::uint64_t>(now.tv_sec) << 20) ^ (counter++ << 56);
    std::memcpy(bytes.data(), &mix, bytes.size());
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string name(kHiddenNamePrefix);
  for (unsigned char byte : bytes) {
    name += kDigits[byte >> 4];
    name += kDigits[byte & 0xF];
  }
  return name + ".tmp";
}

// A name that exists is tried again with another; this many times before giving up.
constexpr int kNameAttempts = 100;

bool CannotMakeUnnamed(std::error_code error) {
  return error == std::errc::operation_not_supported || error == std::errc::is_a_directory ||
         error == std::errc::invalid_argument;
}

}  // namespace

TNewFile::~TNewFile() {
  FFile.Close();
  if (!FHiddenPath.empty()) RemoveFile(FHiddenPath);
}

std::error_code TNewFile::Create(const std::string& folder, mode_t mode) {
  FFolder = folder;
  auto error = CreateUnnamed(folder, mode, FFile);
  if (!error) {
    FUnnamed = true;
    return {};
  }
  if (!CannotMakeUnnamed(error)) return error;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string path = folder + HiddenName();
    error = CreateHidden(path, mode, FFile);
    if (!error) FHiddenPath = path;
    if (error != std::errc::file_exists) return error;
  }
  return error;
}

std::error_code TNewFile::Flush() {
  if (FFlushed) return {};
  if (auto error = Sync(FFile)) return error;
  FFlushed = true;
  return {};
}

std::error_code TNewFile::NameHidden() {
  if (!FUnnamed) return {};
  std::error_code error;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string path = FFolder + HiddenName();
    error = LinkUnnamed(FFile, path);
    if (!error) {
      FUnnamed = false;
      FHiddenPath = path;
    }
    if (error != std::errc::file_exists) return error;
  }
  return error;
}

std::error_code TNewFile::LinkNoReplace(const std::string& path) {
  if (auto error = Flush()) return error;
  if (FUnnamed) {
    if (auto error = LinkUnnamed(FFile, path)) return error;
    FUnnamed = false;
  } else {
    if (auto error = RenameNoReplace(FHiddenPath, path)) return error;
    FHiddenPath.clear();
  }
  SyncFolder(FolderPart(path));  // the file is in place: a folder not flushed does not undo that
  return {};
}

std::error_code TNewFile::ReplaceAt(const std::string& path,
                                    const std::function<std::error_code()>& lastCheck) {
  if (auto error = Flush()) return error;
  // A name cannot be given over another one from an unnamed file: it gets a hidden name first,
  // which the rename then takes away in the same step as the old entry.
  if (auto error = NameHidden()) return error;
  if (lastCheck) {
    if (auto error = lastCheck()) return error;
  }
  if (auto error = ReplaceByRename(FHiddenPath, path)) return error;
  FHiddenPath.clear();
  SyncFolder(FolderPart(path));
  return {};
}

}  // namespace sorrelwright::platform
