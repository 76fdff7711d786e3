// Folder services on Linux: listing a folder in a repeatable order, matching names against a
// mask, the roots of the fixed drives, and the priority of a background search thread.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace sorrelwright::platform {

// Other: a named pipe, device or socket. Missing: a link that leads nowhere, or an entry whose
// kind cannot be learnt.
enum class TEntryKind { File, Folder, Other, Missing };

struct TFolderEntry {
  std::string Name;
  // What the entry is; for a symbolic link, what its target is (Other when it leads nowhere).
  TEntryKind Kind = TEntryKind::Other;
  bool IsLink = false;
  // The device of a folder (of the link's target for a link); 0 for every other kind, which is
  // not asked for, to spare a system call per file.
  dev_t Device = 0;
};

// Orders names by their bytes with the letters A to Z taken as a to z; equal names in that sense
// by their bytes, so that the order is total.
bool NameBefore(std::string_view left, std::string_view right);

// The entries of a folder but "." and "..", sorted with NameBefore.
std::error_code ListFolder(const std::string& folder, std::vector<TFolderEntry>& entries);

// True when the name matches the mask: "*" stands for any run of bytes, "?" for one byte, and the
// letters A to Z match either case.
bool MatchesMask(std::string_view name, std::string_view mask);

// The device a folder (links followed) lies on.
std::error_code FolderDevice(const std::string& folder, dev_t& device);

// One line of /proc/self/mountinfo.
struct TMount {
  std::string Root;        // the folder of the file system mounted here, "/" for all of it
  std::string MountPoint;  // with the table's octal escapes undone
  std::string FileSystem;
  unsigned Major = 0;
  unsigned Minor = 0;
};

std::vector<TMount> ParseMountInfo(std::string_view text);

// Which mounts count as fixed drives: "/" first, then the mount points of other local, persistent
// file systems that `isRemovable` does not reject, each device once, in path order. A device
// mounted whole is searched at such a mount rather than where only a part of it is mounted. Every
// root ends in "/". `isFolder` tells whether a mount point is a folder (a file can be mounted too).
std::vector<std::string> SelectFixedRoots(const std::vector<TMount>& mounts,
                                          bool (*isRemovable)(unsigned major, unsigned minor),
                                          bool (*isFolder)(const std::string& path));

// The fixed-drive roots of this system, from its mount table.
std::vector<std::string> FixedDriveRoots();

// The processors this process may run on; at least 1.
int ProcessorCount();

// True when the folder lies on a disk that reports itself as rotational (a spinning disk, or a
// virtual disk that does not say otherwise); false when it cannot be told.
bool OnRotationalDisk(const std::string& folder);

// Lowers the calling thread's CPU and I/O priority to the lowest ordinary level (above idle).
std::error_code LowerThreadPriority();

}  // namespace sorrelwright::platform
