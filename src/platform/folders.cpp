#include "platform/folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

#include "faults.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace sorrelwright::platform {

namespace {

std::error_code LastError() {
  return std::error_code(errno, std::generic_category());
}

unsigned char LowerByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// One byte of a name against a byte of a mask other than "*".
bool MatchesByte(char maskByte, char nameByte) {
  return maskByte == '?' || LowerByte(maskByte) == LowerByte(nameByte);
}

TEntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return TEntryKind::File;
  if (S_ISDIR(mode)) return TEntryKind::Folder;
  return TEntryKind::Other;
}

// Fills kind, link and device from the directory entry type, asking the system only where the
// type is not enough: for folders (their device), links (their target) and unknown types.
void Describe(int folderFd, const struct dirent& raw, TFolderEntry& entry) {
  switch (raw.d_type) {
    case DT_REG:
      entry.Kind = TEntryKind::File;
      return;
    case DT_DIR:
    case DT_LNK:
    case DT_UNKNOWN:
      break;
    default:
      entry.Kind = TEntryKind::Other;
      return;
  }
  struct stat info {};
  if (::fstatat(folderFd, raw.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
    entry.Kind = raw.d_type == DT_DIR ? TEntryKind::Folder : TEntryKind::Missing;
    return;
  }
  if (S_ISLNK(info.st_mode)) {
    entry.IsLink = true;
    if (::fstatat(folderFd, raw.d_name, &info, 0) != 0) {
      entry.Kind = TEntryKind::Missing;  // a dangling link
      return;
    }
  }
  entry.Kind = KindOf(info.st_mode);
  if (entry.Kind == TEntryKind::Folder) entry.Device = info.st_dev;
}

bool IsLocalPersistentFileSystem(std::string_view type) {
  static const std::set<std::string_view> types = {
      "ext2",     "ext3",   "ext4",     "xfs", "btrfs",   "f2fs",  "jfs",
      "reiserfs", "nilfs2", "bcachefs", "zfs", "vfat",    "msdos", "exfat",
      "ntfs",     "ntfs3",  "fuseblk",  "hfs", "hfsplus", "ufs",   "minix"};
  return types.count(type) > 0;
}

// Undoes the octal escapes (\040 and the like) of a mount table field.
std::string Unescape(std::string_view field) {
  std::string text;
  text.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    const bool escape = field[i] == '\\' && field.size() - i >= 4 &&
                        std::all_of(field.begin() + i + 1, field.begin() + i + 4,
                                    [](char c) { return c >= '0' && c <= '7'; });
    if (escape) {
      text.push_back(static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                                       (field[i + 3] - '0')));
      i += 3;
    } else {
      text.push_back(field[i]);
    }
  }
  return text;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (start < line.size()) {
    std::size_t end = line.find(' ', start);
    if (end == std::string_view::npos) end = line.size();
    if (end > start) fields.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

bool ParseMountLine(std::string_view line, TMount& mount) {
  const auto fields = SplitFields(line);
  const auto dash = std::find(fields.begin(), fields.end(), std::string_view("-"));
  if (fields.size() < 5 || dash == fields.end() || dash + 1 == fields.end() ||
      dash - fields.begin() < 6) {
    return false;
  }
  const std::string device(fields[2]);
  if (std::sscanf(device.c_str(), "%u:%u", &mount.Major, &mount.Minor) != 2) return false;
  mount.Root = Unescape(fields[3]);
  mount.MountPoint = Unescape(fields[4]);
  mount.FileSystem = std::string(dash[1]);
  return true;
}

bool SysfsRemovable(unsigned major, unsigned minor) {
  const std::string base = "/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
  // A partition has no flag of its own; its disk, the folder above it, has.
  for (const std::string& path : {base + "/removable", base + "/../removable"}) {
    TFile file;
    if (OpenForReading(path, file)) continue;
    char flag = 0;
    std::size_t got = 0;
    if (!ReadAt(file, 0, &flag, 1, got) && got == 1) return flag == '1';
  }
  return false;
}

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path.push_back('/');
  return path;
}

}  // namespace

bool NameBefore(std::string_view left, std::string_view right) {
  const std::size_t common = std::min(left.size(), right.size());
  for (std::size_t i = 0; i < common; ++i) {
    const unsigned char a = LowerByte(left[i]);
    const unsigned char b = LowerByte(right[i]);
    if (a != b) return a < b;
  }
  if (left.size() != right.size()) return left.size() < right.size();
  return left < right;
}

std::error_code ListFolder(const std::string& folder, std::vector<TFolderEntry>& entries) {
  entries.clear();
  if (HasZeroByte(folder)) return std::make_error_code(std::errc::invalid_argument);
  std::error_code error;
  if (InjectedFailure(TOperation::ListFolder, error)) return error;
  // opendir rather than open and fdopendir: the latter asks again, in two or three system calls
  // per folder, whether the descriptor is a folder.
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return LastError();
  const int fd = ::dirfd(listing);
  for (;;) {
    errno = 0;
    const struct dirent* raw = ::readdir(listing);
    if (raw == nullptr) {
      if (errno != 0) error = LastError();
      break;
    }
    const std::string_view name = raw->d_name;
    if (name == "." || name == "..") continue;
    TFolderEntry entry;
    entry.Name = name;
    Describe(fd, *raw, entry);
    entries.push_back(std::move(entry));
  }
  ::closedir(listing);
  std::sort(entries.begin(), entries.end(), [](const TFolderEntry& a, const TFolderEntry& b) {
    return NameBefore(a.Name, b.Name);
  });
  return error;
}

bool MatchesMask(std::string_view name, std::string_view mask) {
  // What follows the last "*" has a fixed length: it matches the end of the name byte for byte,
  // and the mask up to that "*" the rest. A search decides most names by their ends alone.
  const std::size_t lastStar = mask.rfind('*');
  const std::string_view tail =
      lastStar == std::string_view::npos ? mask : mask.substr(lastStar + 1);
  if (name.size() < tail.size()) return false;
  if (lastStar == std::string_view::npos && name.size() != mask.size()) return false;
  const std::string_view nameTail = name.substr(name.size() - tail.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    if (!MatchesByte(tail[i], nameTail[i])) return false;
  }
  if (lastStar == std::string_view::npos) return true;
  name.remove_suffix(tail.size());
  mask = mask.substr(0, lastStar + 1);
  // Greedy matching that backs up to the latest "*" on a mismatch; the last "*" takes whatever
  // is left.
  std::size_t n = 0, m = 0;
  std::size_t starMask = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      if (m + 1 == mask.size()) return true;
      starMask = m++;
      starName = n;
    } else if (m < mask.size() && MatchesByte(mask[m], name[n])) {
      ++m;
      ++n;
    } else if (starMask != std::string_view::npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

std::error_code FolderDevice(const std::string& folder, dev_t& device) {
  TFileStatus status;
  if (auto error = StatusOf(folder, status)) return error;
  if (!S_ISDIR(status.Mode)) return std::make_error_code(std::errc::not_a_directory);
  device = status.Device;
  return {};
}

std::vector<TMount> ParseMountInfo(std::string_view text) {
  std::vector<TMount> mounts;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    TMount mount;
    if (ParseMountLine(text.substr(start, end - start), mount)) mounts.push_back(std::move(mount));
    start = end + 1;
  }
  return mounts;
}

std::vector<std::string> SelectFixedRoots(const std::vector<TMount>& mounts,
                                          bool (*isRemovable)(unsigned major, unsigned minor),
                                          bool (*isFolder)(const std::string& path)) {
  // A later mount on the same point hides the earlier one.
  std::map<std::string, const TMount*> visible;
  for (const TMount& mount : mounts) visible[WithSlash(mount.MountPoint)] = &mount;

  std::set<std::pair<unsigned, unsigned>> rootDevice;
  if (const auto root = visible.find("/"); root != visible.end()) {
    rootDevice.emplace(root->second->Major, root->second->Minor);
  }
  // The mount chosen for each device: the first (std::map: in path order) that shows all of it,
  // else the first of all.
  std::map<std::pair<unsigned, unsigned>, std::string> chosen;
  for (const auto& [point, mount] : visible) {
    const std::pair device(mount->Major, mount->Minor);
    if (point == "/" || rootDevice.count(device) > 0) continue;
    if (!IsLocalPersistentFileSystem(mount->FileSystem) || !isFolder(point)) continue;
    const auto known = chosen.find(device);
    if (known == chosen.end()) {
      chosen.emplace(device, point);
    } else if (mount->Root == "/" && visible.at(known->second)->Root != "/") {
      known->second = point;
    }
  }
  std::vector<std::string> roots;
  for (const auto& [device, point] : chosen) {
    if (!isRemovable(device.first, device.second)) roots.push_back(point);
  }
  std::sort(roots.begin(), roots.end());
  roots.insert(roots.begin(), "/");
  return roots;
}

std::vector<std::string> FixedDriveRoots() {
  std::string table;
  TFile file;
  if (!OpenForReading("/proc/self/mountinfo", file)) {
    // The table claims no size; it is read in chunks until a short read.
    std::array<char, 65536> chunk;
    for (std::size_t got = 0;;) {
      if (ReadAt(file, static_cast<std::int64_t>(table.size()), chunk.data(), chunk.size(), got))
        break;
      table.append(chunk.data(), got);
      if (got < chunk.size()) break;
    }
  }
  return SelectFixedRoots(ParseMountInfo(table), SysfsRemovable,
                          [](const std::string& path) { return FolderExists(path); });
}

int ProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return static_cast<int>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
}

bool OnRotationalDisk(const std::string& folder) {
  // Plain system calls: a question about the machine, not an operation on the user's files.
  struct stat info {};
  if (HasZeroByte(folder) || ::stat(folder.c_str(), &info) != 0) return false;
  const std::string base = "/sys/dev/block/" + std::to_string(major(info.st_dev)) + ":" +
                           std::to_string(minor(info.st_dev));
  // A partition has no queue of its own; its disk, the folder above it, has.
  for (const std::string& path : {base + "/queue/rotational", base + "/../queue/rotational"}) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char flag = 0;
    const ssize_t got = ::read(fd, &flag, 1);
    ::close(fd);
    if (got == 1) return flag == '1';
  }
  return false;
}

std::error_code LowerThreadPriority() {
  const auto thread = static_cast<id_t>(::syscall(SYS_gettid));
  std::error_code result;
  errno = 0;
  const int nice = ::getpriority(PRIO_PROCESS, thread);
  if (errno == 0 && ::setpriority(PRIO_PROCESS, thread, std::min(nice + 10, 19)) != 0) {
    result = LastError();
  }
  // The lowest level of the best-effort I/O class, one step above the idle class.
  constexpr int kWhoProcess = 1, kClassBestEffort = 2, kClassShift = 13, kLowestLevel = 7;
  if (::syscall(SYS_ioprio_set, kWhoProcess, thread,
                (kClassBestEffort << kClassShift) | kLowestLevel) != 0 &&
      !result) {
    result = LastError();
  }
  return result;
}

}  // namespace sorrelwright::platform
