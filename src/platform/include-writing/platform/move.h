// Moving files, never replacing a file at the target, also between file systems; and moving
// files into folders beneath one root without ever following a symbolic link out of it.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/files.h"

namespace sorrelwright::platform {

// Moves the file `from` to `to`; EEXIST when something already lies at `to`, even in a race.
// Between file systems the file is copied into a new file in the target folder (see TNewFile),
// given the original's owner where allowed, extended attributes, permission bits (but setuid) and
// modification time, flushed, and linked in place without replacing; only then the original is
// removed. On any failure the original stays whole and nothing is left beside the target; a kill
// leaves the file whole in one place or both.
std::error_code MoveFileNoReplace(const std::string& from, const std::string& to);
// The copying move MoveFileNoReplace falls back to when a rename cannot cross file systems.
std::error_code MoveByCopy(const std::string& from, const std::string& to);

// The status of the entry at the path itself: a symbolic link is not followed.
std::error_code EntryStatusOf(const std::string& path, TFileStatus& status);

// Moves files into folders beneath one root. Folders are named relative to the root, their
// components separated by "/" (empty components are passed over; "." and ".." are refused); every
// folder below the root is resolved without following symbolic links, so that a link in the way
// is an error (ELOOP) and never a way out of the root. The root itself is taken as given.
class TRootedMover {
 public:
  explicit TRootedMover(std::string root) : FRootPath(std::move(root)) {}

  // Creates the folder and every missing folder above it up to the root (the root too, when it
  // is missing). `created` gets the folders made here, outermost first, also on failure.
  std::error_code MakeFolders(const std::string& folder, std::vector<std::string>& created);
  // Moves the file `from` into the folder under `name`, as MoveFileNoReplace does; makes the
  // folder first when it is missing, adding what it made to `created`. Given the file system
  // `from` lies on, a file from one that a rename has already failed to leave is copied at once.
  std::error_code MoveInto(const std::string& from, const std::string& folder,
                           const std::string& name, std::vector<std::string>& created,
                           std::optional<dev_t> sourceDevice = {});
  // Removes the given folders, innermost first, each only when it is empty.
  void RemoveEmptyFolders(const std::vector<std::string>& created);

 private:
  // Make: the folder is expected to be missing, so it is made step by step at once.
  enum class TFolderAccess { Open, OpenOrMake, Make };

  std::error_code OpenRoot(bool create);
  // Opens the folder beneath the root; the last one is kept for the next call.
  std::error_code OpenFolder(const std::string& folder, TFolderAccess access,
                             std::vector<std::string>& created);
  std::error_code OpenInParent(const std::vector<std::string>& parts, TFolderAccess access,
                               std::vector<std::string>& created);
  bool ParentInPlace() const;

  std::string FRootPath;
  TFile FRoot;
  TFile FFolder;
  std::string FFolderName;  // the folder FFolder holds, as normalised
  std::string FFolderAsGiven;
  TFile FParent;            // the folder above FFolder, as the last walk left it
  std::string FParentName;  // the folder FParent holds, as normalised
  std::optional<dev_t> FFolderDevice;
  std::set<dev_t> FRenameRefused;  // file systems a rename into the root failed to leave
};

}  // namespace sorrelwright::platform
