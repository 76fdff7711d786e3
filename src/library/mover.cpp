#include "library/mover.h"

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "library/naming.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/move.h"
#include "platform/paths.h"
#include "text/text.h"

namespace sorrelwright {

namespace {

std::string ArtistKey(std::string_view artist) {
  return LowerAscii(Trim(artist));
}

bool IsMp3Name(std::string_view path) {
  return platform::MatchesMask(platform::FileNameView(path), "*.mp3");
}

// A regular file (a link followed) takes the path; `status` is the entry itself.
bool FileTakes(const std::string& path, platform::TFileStatus& status) {
  if (platform::EntryStatusOf(path, status)) return false;
  if (!S_ISLNK(status.Mode)) return S_ISREG(status.Mode);
  return platform::FileExists(path);
}

// What the plan knows of a target folder.
struct TFolderState {
  bool Exists = false;  // on disk now, or made by an earlier action of the plan
  bool Planned = false;
  std::string Blocked;  // why no file can go there; empty when one can
};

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
    platform::TFileStatus status;
    // Gone since the search, or a folder named like a file: no file there, nothing to do.
    if (platform::EntryStatusOf(source, status) || S_ISDIR(status.Mode)) return;
    if (!FMovedSources.insert(source).second) return;  // listed twice
    const std::string folder =
        IsBlank(item.Album) ? destination : destination + FolderName(item.Album) + "/";
    std::string target = folder + platform::FileNamePart(source);

    TMoveAction action;
    action.Source = source;
    action.Artist = artist;
    action.LinesDone = linesDone;
    const bool mp3 = S_ISREG(status.Mode) && IsMp3Name(source);
    if (S_ISLNK(status.Mode) || !mp3) {
      Report(std::move(action), target, S_ISLNK(status.Mode) ? kALink : kNotAnMp3File);
      return;
    }
    TFolderState& state = StateOf(folder);
    if (!state.Blocked.empty()) {
      Report(std::move(action), folder, state.Blocked);
      return;
    }
    // The target is looked at once, and only in a folder that is there already.
    platform::TFileStatus there;
    const bool taken = state.Exists && !state.Planned && FileTakes(target, there);
    if (taken && there.Device == status.Device && there.Inode == status.Inode) return;  // in place
    if (taken || FClaimed.contains(target)) {
      target = UniqueFileName(target, [&](const std::string& path) {
        return path == target || FClaimed.contains(path) ||
               (!state.Planned && platform::FileExists(path));
      });
    }
    if (!state.Exists) {
      TMoveAction create;
      create.Kind = TMoveActionKind::CreateFolder;
      create.Target = folder;
      create.Artist = artist;
      create.LinesDone = linesDone - 1;
      Plan.Actions.push_back(std::move(create));
      state.Exists = state.Planned = true;
    }
    FClaimed.insert(target);
    action.Target = std::move(target);
    Plan.Actions.push_back(std::move(action));
  }

  void Report(TMoveAction action, const std::string& target, std::string_view error) {
    action.Kind = TMoveActionKind::ReportError;
    action.Target = target;
    action.Error = error;
    Plan.Actions.push_back(std::move(action));
  }

  // Looks at each folder of the path below the root, links not followed: a link or a file in the
  // way blocks the folder, a missing one means the rest is made anew.
  TFolderState& StateOf(const std::string& folder) {
    const auto known = FFolders.find(folder);
    if (known != FFolders.end()) return known->second;
    TFolderState state;
    state.Exists = true;
    const std::size_t rootEnd = FSettings.Root.size() + 1;
    for (std::size_t slash = folder.find('/', rootEnd); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
      if (folder[slash - 1] == '/') continue;  // an empty name adds no folder
      platform::TFileStatus status;
      if (platform::EntryStatusOf(folder.substr(0, slash), status)) {
        state.Exists = false;
        break;
      }
      if (S_ISLNK(status.Mode) || !S_ISDIR(status.Mode)) {
        const auto why = S_ISLNK(status.Mode) ? std::errc::too_many_symbolic_link_levels
                                              : std::errc::not_a_directory;
        state.Blocked = std::make_error_code(why).message();
        break;
      }
    }
    return FFolders.emplace(folder, std::move(state)).first->second;
  }

  const TMoveSettings& FSettings;
  std::unordered_set<std::string> FClaimed;       // targets of planned moves
  std::unordered_set<std::string> FMovedSources;  // files already planned to move
  std::unordered_map<std::string, TFolderState> FFolders;
};

// The part of a planned folder below the root; false when it lies elsewhere.
bool BelowRoot(const TMovePlan& plan, const std::string& folder, std::string& below) {
  const std::string prefix = plan.Root + "/";
  if (folder.compare(0, prefix.size(), prefix) != 0) return false;
  below = folder.substr(prefix.size());
  return true;
}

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
  planner.Plan.Root = settings.Root;
  for (const TMoveGroup& group : GroupByArtist(items)) planner.PlanGroup(group);
  planner.Plan.LineCount = items.size();
  return std::move(planner.Plan);
}

TMoveSummary PerformMoves(const TMovePlan& plan, const TMoveCallbacks& callbacks) {
  TMoveSummary summary;
  platform::TRootedMover mover(plan.Root);
  std::unordered_map<std::string, std::string> failedFolders;
  // Folders made by a CreateFolder action, until the first move into them.
  std::unordered_map<std::string, std::vector<std::string>> madeFor;
  std::string artist;
  const auto report = [&](const TMoveError& error) {
    ++summary.Failed;
    if (callbacks.Failed) callbacks.Failed(error);
  };
  const std::string outside = std::make_error_code(std::errc::invalid_argument).message();
  for (const TMoveAction& action : plan.Actions) {
    if (action.Artist != artist) {
      artist = action.Artist;
      if (callbacks.ArtistChanged) callbacks.ArtistChanged(artist);
    }
    std::string below;
    switch (action.Kind) {
      case TMoveActionKind::CreateFolder: {
        std::vector<std::string> created;
        const auto error = BelowRoot(plan, action.Target, below)
                               ? mover.MakeFolders(below, created)
                               : std::make_error_code(std::errc::invalid_argument);
        if (error) {
          failedFolders.emplace(action.Target, error.message());
          mover.RemoveEmptyFolders(created);
        } else {
          madeFor[action.Target] = std::move(created);
        }
        break;
      }
      case TMoveActionKind::MoveFile: {
        const std::string folder = platform::FolderPart(action.Target);
        std::vector<std::string> created;
        if (const auto made = madeFor.find(folder); made != madeFor.end()) {
          created = std::move(made->second);
          madeFor.erase(made);
        }
        if (const auto failed = failedFolders.find(folder); failed != failedFolders.end()) {
          report({action.Source, folder, failed->second});
        } else if (!BelowRoot(plan, folder, below)) {
          report({action.Source, action.Target, outside});
        } else if (const auto error = mover.MoveInto(
                       action.Source, below, platform::FileNamePart(action.Target), created)) {
          report({action.Source, action.Target, error.message()});
          mover.RemoveEmptyFolders(created);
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
