// A new file that gets its name only once it is complete and flushed. It is made without a name
// (O_TMPFILE) in the folder it will live in, so that a failure or a kill before it is named leaves
// nothing behind. Where the file system cannot make a file without a name, it is made under a
// fresh hidden name of fixed length (created with O_EXCL | O_NOFOLLOW, never one that exists),
// which is removed again when the file is not put in place.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/files.h"

namespace sorrelwright::platform {

// Every hidden name begins with this; the rest is random hexadecimal digits and ".tmp".
inline constexpr std::string_view kHiddenNamePrefix = ".sorrelwright-";

class TNewFile {
 public:
  TNewFile() = default;
  TNewFile(const TNewFile&) = delete;
  TNewFile& operator=(const TNewFile&) = delete;
  // A file that was not put in place goes with the object.
  ~TNewFile();

  // Makes the file, open for writing, in `folder` (empty for the working folder, else ending in
  // "/"), with `mode` as open(2) takes it (the umask applies).
  std::error_code Create(const std::string& folder, mode_t mode);
  const TFile& File() const { return FFile; }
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
  // Gives an unnamed file a fresh hidden name, or keeps the hidden name it was made with.
  std::error_code NameHidden();

  TFile FFile;
  std::string FFolder;
  std::string FHiddenPath;  // the file's hidden name while it has one
  bool FUnnamed = false;    // made without a name and not yet linked
  bool FFlushed = false;
};

}  // namespace sorrelwright::platform
