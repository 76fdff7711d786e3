// A new file that gets its name only once it is complete and flushed. It is made without a name
// (O_TMPFILE) in the folder it will live in, so that a failure or a kill before it is named leaves
// nothing behind. Where the file system cannot make a file without a name, it is made under a
// fresh hidden name that says which process owns it (created with O_EXCL | O_NOFOLLOW, never one
// that exists), which is removed again when the file is not put in place, or by the next save,
// move or undo in the folder when a kill came first.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/files.h"

namespace sorrelwright::platform {

// Every hidden name begins with this; the rest says which process made it: its id and start
// time, then random hexadecimal digits and ".tmp".
inline constexpr std::string_view kHiddenNamePrefix = ".sorrelwright-";

// A fresh hidden name of this process.
std::string NewHiddenName();
// Whether the name is a hidden name whose process is gone: nobody will put that file in place.
bool IsStrayHiddenName(std::string_view name);
// Removes the stray hidden files in the folder (what a kill left), never one a live process owns.
void RemoveStrayTemporaries(const std::string& folder);

class TNewFile {
 public:
  TNewFile() = default;
  TNewFile(const TNewFile&) = delete;
  TNewFile& operator=(const TNewFile&) = delete;
  // A file that was not put in place goes with the object.
  ~TNewFile();

  // Makes the file, open for writing, in `folder` (empty for the working folder, else ending in
  // "/"), with `mode` as open(2) takes it (the umask applies). The calls below that name it
  // take a path in that folder, and refuse when the path no longer leads to the folder the file
  // was made in (another folder put in its place meanwhile).
  std::error_code Create(const std::string& folder, mode_t mode);
  // The same in the open folder `folder`, whose path `folderPath` is for messages: the calls
  // below take a name in it and put the file there, wherever the folder lies by then.
  std::error_code CreateIn(const TFile& folder, const std::string& folderPath, mode_t mode);
  const TFile& File() const { return FFile; }
  // Gives the file what `old` (whose status is `status`) has: the owner and group where the
  // system allows (an ordinary user may still keep the group), exactly its extended attributes
  // (ACLs among them), then its permission bits but setuid: a new file is no program of its
  // owner's. The bits come last: after the owner, whose change clears setgid, and after the ACL,
  // which sets the group bits.
  std::error_code KeepMetadataOf(const TFile& old, const TFileStatus& status);
  // Flushes the contents to the disk; the two calls below do it when it was not done.
  std::error_code Flush();
  // Gives the file the name `path` (in its folder), which must be free: EEXIST when it is taken,
  // even by a file that appears at the same moment.
  std::error_code LinkNoReplace(const std::string& path);
  // Puts the file at `path` (in its folder) in one atomic step, replacing whatever is there: at
  // every instant the path names the old entry or the new file. The folder is flushed after.
  // `lastCheck`, when given, runs at the last moment before that step; its failure is returned
  // and nothing is replaced.
  std::error_code ReplaceAt(const std::string& path,
                            const std::function<std::error_code()>& lastCheck = {});
  // The open file, taken out of the object (for a lock on it to outlive the object).
  TFile TakeFile() { return std::move(FFile); }

 private:
  std::error_code Make(mode_t mode);
  // Gives an unnamed file a fresh hidden name, or keeps the hidden name it was made with.
  std::error_code NameHidden();
  // The name `path` gives the file in its folder; ENOENT when the path leads to another folder.
  std::error_code NameIn(const std::string& path, std::string& name) const;

  TFile FFile;
  TFile FFolder;            // where the file is made and named (O_PATH)
  std::string FFolderPath;  // the folder's path for messages, empty or ending in "/"
  bool FByPath = false;     // made by Create: the paths given later must still lead to FFolder
  std::string FHiddenName;  // the file's hidden name in FFolder while it has one
  bool FUnnamed = false;    // made without a name and not yet linked
  bool FFlushed = false;
};

}  // namespace sorrelwright::platform
