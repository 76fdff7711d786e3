// Changing files and folders on POSIX, for the layers below the front ends: creating, writing,
// renaming, removing. Every operation returns a std::error_code (the errno of the failing call)
// and never throws; a path holding a zero byte is refused with EINVAL.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "platform/file_queries.h"

namespace sorrelwright::platform {

// Adds the owner's write permission, so that a write-protected file can be opened for writing.
std::error_code ClearReadOnly(const std::string& path);

std::error_code OpenForReadWrite(const std::string& path, TFile& file);
// Opens for reading and takes an exclusive advisory lock; a lock held elsewhere gives EWOULDBLOCK.
std::error_code OpenExclusive(const std::string& path, TFile& file);
// Takes an exclusive advisory lock on an open file without waiting; EWOULDBLOCK when held.
std::error_code LockExclusive(const TFile& file);
// Creates (or empties) a file for writing with the given permission bits.
std::error_code CreateForWriting(const std::string& path, mode_t mode, TFile& file);
// Creates a file that must not exist yet.
std::error_code CreateNew(const std::string& path, mode_t mode, TFile& file);
// Creates a file that must not exist yet, for writing and reading back, refusing to follow a
// link at the path.
std::error_code CreateHidden(const std::string& path, mode_t mode, TFile& file);

// Opens for appending, creating the file with the given permission bits when it is missing.
std::error_code OpenForAppending(const std::string& path, mode_t mode, TFile& file);
// Opens (creating it when missing) and waits for an exclusive advisory lock on it.
std::error_code OpenLocked(const std::string& path, TFile& file);
enum class TLockKind { Shared, Exclusive };
// Opens (creating it when missing) and takes an advisory lock on it, waiting for it or, when not
// `wait`, failing at once with EWOULDBLOCK.
std::error_code OpenLockFile(const std::string& path, TLockKind kind, bool wait, TFile& file);

// Writes all bytes at the current position.
std::error_code WriteAll(const TFile& file, const void* data, std::size_t count);
// Copies `count` bytes from `from` at `offset` to the current position of `to`.
std::error_code CopyData(const TFile& from, std::int64_t offset, std::int64_t count,
                         const TFile& to);
std::error_code Truncate(const TFile& file, std::int64_t size);
std::error_code Sync(const TFile& file);
std::error_code SetMode(const TFile& file, mode_t mode);
std::error_code SetOwner(const TFile& file, uid_t owner, gid_t group);
std::error_code SetModified(const TFile& file, const struct timespec& modified);

// Extended attributes (ACLs among them) of an open file, by full name ("user.rating").
std::error_code ListAttributes(const TFile& file, std::vector<std::string>& names);
std::error_code GetAttribute(const TFile& file, const std::string& name, std::string& value);
std::error_code SetAttribute(const TFile& file, const std::string& name, const std::string& value);
std::error_code RemoveAttribute(const TFile& file, const std::string& name);

// Renames, replacing a file at the target atomically.
std::error_code ReplaceByRename(const std::string& from, const std::string& to);
// Renames, failing with EEXIST when the target exists, even in a race.
std::error_code RenameNoReplace(const std::string& from, const std::string& to);
std::error_code RemoveFile(const std::string& path);
// Removes the folder when it is empty; ENOTEMPTY (or EEXIST) when it is not.
std::error_code RemoveEmptyFolder(const std::string& path);
// Flushes a folder's entries to the disk.
std::error_code SyncFolder(const std::string& folder);
// Creates the folder and every missing folder above it.
std::error_code MakeFolders(const std::string& path);

}  // namespace sorrelwright::platform
