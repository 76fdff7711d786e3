#include "platform/new_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/paths.h"
#include "system_calls.h"

namespace sorrelwright::platform {

namespace {

// When a process began, in clock ticks since the boot (field 22 of /proc/PID/stat); 0 when it
// cannot be told. A process id comes back in use; with its start time it names one process.
// Read with the system's calls, beside the fault switch: a planned failure is meant for the files
// the program works on.
std::uint64_t StartOf(const std::string& statPath) {
  const int fd = ::open(statPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::string text(1024, '\0');
  const ssize_t got = ::read(fd, text.data(), text.size());
  ::close(fd);
  if (got <= 0) return 0;
  text.resize(static_cast<std::size_t>(got));
  // The name in parentheses may hold spaces; the fields after it are counted from field 3.
  std::size_t at = text.rfind(')');
  for (int field = 2; at != std::string::npos && field < 22; ++field) at = text.find(' ', at + 1);
  if (at == std::string::npos) return 0;
  std::uint64_t start = 0;
  std::from_chars(text.data() + at + 1, text.data() + text.size(), start);
  return start;
}

std::uint64_t OwnStart() {
  static const std::uint64_t start = StartOf("/proc/self/stat");
  return start;
}

std::string RandomDigits() {
  std::array<unsigned char, 4> bytes{};
  if (::getrandom(bytes.data(), bytes.size(), GRND_NONBLOCK) !=
      static_cast<ssize_t>(bytes.size())) {
    // No random bytes yet (early boot): a counter and the clock are unique enough, as a name that
    // exists is never used.
    static std::atomic<std::uint32_t> counter{0};
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::uint32_t mix = static_cast<std::uint32_t>(now.tv_nsec) ^ (counter++ << 24);
    std::memcpy(bytes.data(), &mix, bytes.size());
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string digits;
  for (unsigned char byte : bytes) {
    digits += kDigits[byte >> 4];
    digits += kDigits[byte & 0xF];
  }
  return digits;
}

}  // namespace

std::string NewHiddenName() {
  return std::string(kHiddenNamePrefix) + std::to_string(::getpid()) + "-" +
         std::to_string(OwnStart()) + "-" + RandomDigits() + ".tmp";
}

bool IsStrayHiddenName(std::string_view name) {
  if (!name.starts_with(kHiddenNamePrefix) || !name.ends_with(".tmp")) return false;
  name.remove_prefix(kHiddenNamePrefix.size());
  std::uint64_t pid = 0, start = 0;
  const char* end = name.data() + name.size();
  auto [afterPid, pidError] = std::from_chars(name.data(), end, pid);
  if (pidError != std::errc() || afterPid == end || *afterPid != '-') return false;
  auto [afterStart, startError] = std::from_chars(afterPid + 1, end, start);
  if (startError != std::errc() || afterStart == end || *afterStart != '-') return false;
  // A name of this form whose process is gone, or is another process now, is nobody's.
  return StartOf("/proc/" + std::to_string(pid) + "/stat") != start;
}

void RemoveStrayTemporaries(const std::string& folder) {
  DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
  if (listing == nullptr) return;
  std::vector<std::string> strays;
  while (const struct dirent* entry = ::readdir(listing)) {
    if (IsStrayHiddenName(entry->d_name)) strays.emplace_back(entry->d_name);
  }
  ::closedir(listing);
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  for (const std::string& name : strays) RemoveFile(prefix + name);
}

namespace {

// A name that exists is tried again with another; this many times before giving up.
constexpr int kNameAttempts = 100;

bool CannotMakeUnnamed(std::error_code error) {
  return error == std::errc::operation_not_supported || error == std::errc::is_a_directory ||
         error == std::errc::invalid_argument;
}

// Attributes the file's own user cannot do without: a failure to keep one fails the new file.
// Others (security.*, trusted.*) belong to the system, which may refuse to copy them.
bool MustKeep(const std::string& name) {
  return name.starts_with("user.") || name.starts_with("system.posix_acl_");
}

bool RefusedBySystem(std::error_code error) {
  return error == std::errc::operation_not_permitted || error == std::errc::permission_denied ||
         error == std::errc::operation_not_supported;
}

// The old file's extended attributes on the new one, and none besides (a folder's default ACL
// gives a new file one of its own).
std::error_code KeepAttributes(const TFile& old, const TFile& fresh) {
  std::vector<std::string> names;
  if (auto error = ListAttributes(old, names)) return error;
  for (const std::string& name : names) {
    std::string value;
    if (auto error = GetAttribute(old, name, value)) {
      if (error == std::errc::no_message_available) continue;  // removed meanwhile (ENODATA)
      return error;
    }
    const auto error = SetAttribute(fresh, name, value);
    if (error && (MustKeep(name) || !RefusedBySystem(error))) return error;
  }
  std::vector<std::string> own;
  if (auto error = ListAttributes(fresh, own)) return error;
  for (const std::string& name : own) {
    if (std::find(names.begin(), names.end(), name) != names.end()) continue;
    const auto error = RemoveAttribute(fresh, name);
    if (error && (MustKeep(name) || !RefusedBySystem(error))) return error;
  }
  return {};
}

}  // namespace

TNewFile::~TNewFile() {
  FFile.Close();
  // Through the folder it was made in, which another program may have moved meanwhile.
  if (!FHiddenName.empty()) ::unlinkat(FFolder.Fd(), FHiddenName.c_str(), 0);
}

std::error_code TNewFile::Create(const std::string& folder, mode_t mode) {
  FFolderPath = folder;
  FByPath = true;
  // The folder is held only to make and name the file in it: no fault is planned here, so that
  // a plan counts the same calls as a save always made.
  if (auto error = OpenFolderIn(AT_FDCWD, folder, FFolder)) return error;
  return Make(mode);
}

std::error_code TNewFile::CreateIn(const TFile& folder, const std::string& folderPath,
                                   mode_t mode) {
  FFolderPath = folderPath.empty() || folderPath.back() == '/' ? folderPath : folderPath + "/";
  FByPath = false;
  if (auto error = OpenFolderIn(folder.Fd(), "", FFolder)) return error;
  return Make(mode);
}

std::error_code TNewFile::Make(mode_t mode) {
  auto error = CreateUnnamedIn(FFolder, FFolderPath.empty() ? "." : FFolderPath, mode, FFile);
  if (!error) {
    FUnnamed = true;
    return {};
  }
  if (!CannotMakeUnnamed(error)) return error;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string name = NewHiddenName();
    error = CreateHiddenIn(FFolder, name, FFolderPath + name, mode, FFile);
    if (!error) FHiddenName = name;
    if (error != std::errc::file_exists) return error;
  }
  return error;
}

std::error_code TNewFile::KeepMetadataOf(const TFile& old, const TFileStatus& status) {
  auto error = SetOwner(FFile, status.Owner, status.Group);
  if (error == std::errc::operation_not_permitted) {
    error = SetOwner(FFile, static_cast<uid_t>(-1), status.Group);
  }
  if (error && error != std::errc::operation_not_permitted) return error;
  if (auto attributesError = KeepAttributes(old, FFile)) return attributesError;
  return SetMode(FFile, status.Mode & 07777 & ~static_cast<mode_t>(S_ISUID));
}

std::error_code TNewFile::Flush() {
  if (FFlushed) return {};
  if (auto error = Sync(FFile)) return error;
  FFlushed = true;
  return {};
}

std::error_code TNewFile::NameIn(const std::string& path, std::string& name) const {
  name = FileNamePart(path);
  if (!FByPath) return {};
  // A folder moved away and another put at its path: the file must not land in either by a
  // path that now means something else. Asked beside the fault switch, as in Create.
  const std::string folder = FolderPart(path);
  struct stat atPath {
  }, held{};
  if (::stat(folder.empty() ? "." : folder.c_str(), &atPath) != 0) return LastError();
  if (::fstat(FFolder.Fd(), &held) != 0) return LastError();
  if (atPath.st_dev != held.st_dev || atPath.st_ino != held.st_ino) {
    return std::make_error_code(std::errc::no_such_file_or_directory);
  }
  return {};
}

std::error_code TNewFile::NameHidden() {
  if (!FUnnamed) return {};
  std::error_code error;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string name = NewHiddenName();
    error = LinkUnnamedIn(FFile, FFolder, name, FFolderPath + name);
    if (!error) {
      FUnnamed = false;
      FHiddenName = name;
    }
    if (error != std::errc::file_exists) return error;
  }
  return error;
}

std::error_code TNewFile::LinkNoReplace(const std::string& path) {
  if (auto error = Flush()) return error;
  std::string name;
  if (auto error = NameIn(path, name)) return error;
  if (FUnnamed) {
    if (auto error = LinkUnnamedIn(FFile, FFolder, name, FFolderPath + name)) return error;
    FUnnamed = false;
  } else {
    if (auto error = RenameNoReplaceAt(FFolder.Fd(), FHiddenName, FFolder.Fd(), name)) {
      return error;
    }
    FHiddenName.clear();
  }
  SyncFolder(FFolder);  // the file is in place: a folder not flushed does not undo that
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
  std::string name;
  if (auto error = NameIn(path, name)) return error;
  if (auto error = ReplaceByRenameIn(FFolder, FHiddenName, name)) return error;
  FHiddenName.clear();
  SyncFolder(FFolder);
  return {};
}

}  // namespace sorrelwright::platform
