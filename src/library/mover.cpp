#include "library/mover.h"

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "library/naming.h"
#include "platform/files.h"
#include "platform/move.h"
#include "platform/paths.h"
#include "text/text.h"

namespace sorrelwright {

namespace {

std::string ArtistKey(std::string_view artist) {
  return LowerAscii(Trim(artist));
}

bool SameFile(const std::string& a, const std::string& b) {
  platform::TFileStatus first;
  platform::TFileStatus second;
  if (platform::StatusOf(a, first) || platform::StatusOf(b, second)) return false;
  return first.Device == second.Device && first.Inode == second.Inode;
}

// Plans the moves of one run, remembering what earlier actions of the plan take or make.
class TPlanner {
 public:
  explicit TPlanner(const TMoveSettings& settings) : FSettings(settings) {}

  void PlanGroup(const TMoveGroup& group) {
    std::string destination = FSettings.Root + "/";
    if (FSettings.Layout == TMoveLayout::GenreArtistAlbum) {
      destination += FolderName(GroupGenre(group)) + "/";
    }
    const bool shared = static_cast<std::int64_t>(group.Items.size()) < FSettings.MinFilesInFolder;
    destination += FolderName(shared ? kSharedArtistFolder : group.Artist) + "/";
    for (std::size_t k = 0; k < group.Items.size(); ++k) {
      PlanFile(group.Items[k], destination, group.Artist, group.FirstLine + k + 1);
    }
  }

  TMovePlan Plan;

 private:
  void PlanFile(const TListItem& item, const std::string& destination, const std::string& artist,
                std::size_t linesDone) {
    const std::string& source = item.FileName;
    if (!platform::FileExists(source)) return;  // gone since the search: nothing to do
    const std::string folder =
        IsBlank(item.Album) ? destination : destination + FolderName(item.Album) + "/";
    std::string target = folder + platform::FileNamePart(source);
    if (platform::FileExists(target) && SameFile(source, target)) return;  // already in place
    if (!FMovedSources.insert(source).second) return;                      // listed twice

    TMoveAction action;
    action.Source = source;
    action.Artist = artist;
    action.LinesDone = linesDone;
    if (const std::string blocked = FolderBlocked(folder); !blocked.empty()) {
      action.Kind = TMoveActionKind::ReportError;
      action.Target = folder;
      action.Error = blocked;
      Plan.Actions.push_back(std::move(action));
      return;
    }
    target = UniqueFileName(target, [this](const std::string& path) {
      return FClaimed.contains(path) || platform::FileExists(path);
    });
    if (FFolders.insert(folder).second && !platform::FolderExists(folder)) {
      TMoveAction create;
      create.Kind = TMoveActionKind::CreateFolder;
      create.Target = folder;
      create.Artist = artist;
      create.LinesDone = linesDone - 1;
      Plan.Actions.push_back(std::move(create));
    }
    FClaimed.insert(target);
    action.Target = std::move(target);
    Plan.Actions.push_back(std::move(action));
  }

  // The system's text when something other than a folder stands on the folder's path; else empty.
  std::string FolderBlocked(const std::string& folder) {
    const auto known = FBlocked.find(folder);
    if (known != FBlocked.end()) return known->second;
    std::string reason;
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
      platform::TFileStatus status;
      if (platform::StatusOf(folder.substr(0, slash), status)) break;  // the rest is made anew
      if (!S_ISDIR(status.Mode)) {
        reason = std::make_error_code(std::errc::not_a_directory).message();
        break;
      }
    }
    FBlocked.emplace(folder, reason);
    return reason;
  }

  const TMoveSettings& FSettings;
  std::unordered_set<std::string> FClaimed;       // targets of planned moves
  std::unordered_set<std::string> FFolders;       // folders looked at or planned
  std::unordered_set<std::string> FMovedSources;  // files already planned to move
  std::unordered_map<std::string, std::string> FBlocked;
};

}  // namespace

std::vector<TMoveGroup> GroupByArtist(const std::vector<TListItem>& items) {
  std::vector<TMoveGroup> groups;
  std::string key;  // the current group's artist, lower-cased and trimmed
  for (std::size_t i = 0; i < items.size(); ++i) {
    const TListItem& item = items[i];
    const bool blank = IsBlank(item.Artist);
    const bool joins =
        !groups.empty() &&
        ((blank && groups.back().Artist == kUnknownArtistFolder) || ArtistKey(item.Artist) == key);
    if (!joins) {
      TMoveGroup& group = groups.emplace_back();
      group.Artist = blank ? std::string(kUnknownArtistFolder) : item.Artist;
      group.FirstLine = i;
      key = ArtistKey(groups.back().Artist);
    }
    groups.back().Items.push_back(item);
  }
  return groups;
}

std::string GroupGenre(const TMoveGroup& group) {
  std::map<std::string, std::size_t> counts;  // ordered by name, so ties go to the first
  for (const TListItem& item : group.Items) {
    std::string genre = LowerAscii(Trim(item.Genre));
    if (!genre.empty()) ++counts[std::move(genre)];
  }
  const std::pair<const std::string, std::size_t>* best = nullptr;
  for (const auto& entry : counts) {
    if (best == nullptr || entry.second > best->second) best = &entry;
  }
  return best == nullptr ? std::string(kNoGenreFolder) : best->first;
}

std::string FolderName(std::string_view text) {
  std::string name = CleanFileName(text, true);
  if (name == "." || name == "..") name.clear();
  return name;
}

std::string UniqueFileName(const std::string& path,
                           const std::function<bool(const std::string&)>& isTaken) {
  if (!isTaken(path)) return path;
  const std::string folder = platform::FolderPart(path);
  const std::string name = platform::FileNamePart(path);
  const std::string extension = platform::ExtensionPart(name);
  const std::string stem = ReplaceAll(name, extension, "");
  for (std::size_t n = 1;; ++n) {
    std::string candidate = folder + stem + " (" + std::to_string(n) + ")" + extension;
    if (!isTaken(candidate)) return candidate;
  }
}

std::string UniqueFileName(const std::string& path) {
  return UniqueFileName(
      path, [](const std::string& candidate) { return platform::FileExists(candidate); });
}

TMovePlan PlanMoves(const std::vector<TListItem>& items, const TMoveSettings& settings) {
  TPlanner planner(settings);
  for (const TMoveGroup& group : GroupByArtist(items)) planner.PlanGroup(group);
  planner.Plan.LineCount = items.size();
  return std::move(planner.Plan);
}

TMoveSummary PerformMoves(const TMovePlan& plan, const TMoveCallbacks& callbacks) {
  TMoveSummary summary;
  std::unordered_map<std::string, std::string> failedFolders;
  std::string artist;
  const auto report = [&](const TMoveError& error) {
    ++summary.Failed;
    if (callbacks.Failed) callbacks.Failed(error);
  };
  for (const TMoveAction& action : plan.Actions) {
    if (action.Artist != artist) {
      artist = action.Artist;
      if (callbacks.ArtistChanged) callbacks.ArtistChanged(artist);
    }
    switch (action.Kind) {
      case TMoveActionKind::CreateFolder:
        if (const auto error = platform::MakeFolders(action.Target)) {
          failedFolders.emplace(action.Target, error.message());
        }
        break;
      case TMoveActionKind::MoveFile: {
        const std::string folder = platform::FolderPart(action.Target);
        if (const auto failed = failedFolders.find(folder); failed != failedFolders.end()) {
          report({action.Source, folder, failed->second});
        } else if (const auto error = platform::MoveFileNoReplace(action.Source, action.Target)) {
          report({action.Source, action.Target, error.message()});
        } else {
          ++summary.Moved;
          if (callbacks.Moved) callbacks.Moved(action);
        }
        break;
      }
      case TMoveActionKind::ReportError:
        report({action.Source, action.Target, action.Error});
        break;
    }
    if (callbacks.Progress) callbacks.Progress(action.LinesDone);
  }
  if (callbacks.Progress) callbacks.Progress(plan.LineCount);
  if (!artist.empty() && callbacks.ArtistChanged) callbacks.ArtistChanged("");
  return summary;
}

std::string MoveErrorMessage(const TMoveError& error) {
  return "Could not move file \r\n" + error.Source + "\r\n to \r\n" + error.Target +
         "\r\n\r\nThe file might be read-only or currently being used";
}

}  // namespace sorrelwright
