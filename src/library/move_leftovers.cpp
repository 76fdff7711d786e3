// What a planned move leaves in the folders its songs come from: the cover images that may go
// along with the songs, and the entries that stay behind.
#include "move_leftovers.h"

#include <sys/stat.h>

#include <unordered_map>
#include <unordered_set>

#include "library/track.h"
#include "platform/file_queries.h"
#include "platform/folders.h"
#include "platform/move.h"
#include "platform/paths.h"
#include "text/text.h"

namespace sorrelwright {

namespace {

// A folder that listed files come from.
struct TSourceFolder {
  std::string Path;                         // ends in "/"
  std::unordered_set<std::string> Listed;   // names of its listed files, moved or not
  std::unordered_set<std::string> Targets;  // the folders its moved songs go to
  bool SongStays = false;                   // a listed song of it is not moved
};

std::vector<TSourceFolder> SourceFolders(const TMovePlan& plan) {
  std::vector<TSourceFolder> folders;
  std::unordered_map<std::string, std::size_t> byPath;
  for (const TMoveAction& action : plan.Actions) {
    if (action.Kind == TMoveActionKind::CreateFolder) continue;
    std::string path = platform::FolderPart(action.Source);
    const auto [entry, added] = byPath.try_emplace(path, folders.size());
    if (added) folders.push_back({std::move(path), {}, {}, false});
    TSourceFolder& folder = folders[entry->second];
    folder.Listed.emplace(platform::FileNameView(action.Source));
    if (action.Kind == TMoveActionKind::MoveFile) {
      folder.Targets.insert(platform::FolderPart(action.Target));
    } else if (platform::MatchesMask(platform::FileNameView(action.Source), kMp3Mask)) {
      folder.SongStays = true;
    }
  }
  return folders;
}

bool IsSong(const platform::TFolderEntry& entry) {
  return entry.Kind == platform::TEntryKind::File && platform::MatchesMask(entry.Name, kMp3Mask);
}

bool IsCover(const platform::TFolderEntry& entry) {
  return entry.Kind == platform::TEntryKind::File && !entry.IsLink && IsCoverImageName(entry.Name);
}

// Plans the move of one cover image into `target`, under a name no file and no earlier move
// of the plan takes.
void PlanCover(const std::string& source, const std::string& target,
               std::unordered_set<std::string>& claimed, TMovePlan& plan) {
  platform::TFileStatus status;
  if (platform::EntryStatusOf(source, status) || !S_ISREG(status.Mode)) return;
  TMoveAction action;
  action.Source = source;
  action.Target = UniqueFileName(target + std::string(platform::FileNameView(source)),
                                 [&](const std::string& path) {
                                   return claimed.contains(path) || platform::FileExists(path);
                                 });
  action.Before = MoveFingerprintOf(status);
  action.SourceDevice = status.Device;
  action.LinesDone = plan.LineCount;
  action.CoverImage = true;
  claimed.insert(action.Target);
  plan.Actions.push_back(std::move(action));
}

}  // namespace

bool IsCoverImageName(std::string_view name) {
  for (const std::string_view mask : {"*.jpg", "*.jpeg", "*.png"}) {
    if (platform::MatchesMask(name, mask)) return true;
  }
  return false;
}

void PlanLeftovers(TMovePlan& plan, bool takeCoverImages) {
  std::unordered_set<std::string> claimed;
  for (const TMoveAction& action : plan.Actions) {
    if (action.Kind == TMoveActionKind::MoveFile) claimed.insert(action.Target);
  }
  const std::vector<TSourceFolder> folders = SourceFolders(plan);
  std::unordered_set<std::string> sourcePaths;  // a sub-folder songs leave speaks for itself
  for (const TSourceFolder& folder : folders) sourcePaths.insert(folder.Path);
  std::vector<platform::TFolderEntry> entries;
  for (const TSourceFolder& folder : folders) {
    if (platform::ListFolder(folder.Path, entries)) continue;
    bool songStays = folder.SongStays;
    for (const platform::TFolderEntry& entry : entries) {
      if (!folder.Listed.contains(entry.Name) && IsSong(entry)) songStays = true;
    }
    const bool takeAlong = takeCoverImages && !songStays && folder.Targets.size() == 1;
    for (const platform::TFolderEntry& entry : entries) {
      if (folder.Listed.contains(entry.Name)) continue;
      if (takeAlong && IsCover(entry)) {
        PlanCover(folder.Path + entry.Name, *folder.Targets.begin(), claimed, plan);
        continue;
      }
      const bool isFolder = entry.Kind == platform::TEntryKind::Folder && !entry.IsLink;
      std::string path = folder.Path + entry.Name + (isFolder ? "/" : "");
      if (!isFolder || !sourcePaths.contains(path)) plan.StaysBehind.push_back(std::move(path));
    }
  }
}

}  // namespace sorrelwright
