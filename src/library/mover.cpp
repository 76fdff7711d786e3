#include "library/mover.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "library/naming.h"
#include "move_leftovers.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/move.h"
#include "platform/new_file.h"
#include "platform/paths.h"
#include "text/text.h"

namespace sorrelwright {

namespace {

std::string ArtistKey(std::string_view artist) {
  return LowerAscii(Trim(artist));
}

// The items of one artist, wherever they stand in the list: what a TMoveGroup holds, without
// the copies.
struct TArtistGroup {
  std::string Artist;
  std::vector<std::size_t> Lines;  // in the list's order
};

// Artists that agree after lower-casing and trimming form one group, named by the first of them
// in the list; items without artist join kUnknownArtistFolder. Groups come in the order of their
// first item.
std::vector<TArtistGroup> ArtistGroups(const std::vector<TListItem>& items) {
  std::vector<TArtistGroup> groups;
  std::unordered_map<std::string, std::size_t> byKey;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const TListItem& item = items[i];
    const bool blank = IsBlank(item.Artist);
    const std::string_view artist = blank ? kUnknownArtistFolder : std::string_view(item.Artist);
    const auto [entry, added] = byKey.try_emplace(ArtistKey(artist), groups.size());
    if (added) groups.push_back({std::string(artist), {}});
    groups[entry->second].Lines.push_back(i);
  }
  return groups;
}

template <typename Items>
std::string GenreOf(const Items& items) {
  std::map<std::string, std::size_t> counts;  // ordered by name, so ties go to the first
  for (const TListItem& item : items) {
    std::string genre = LowerAscii(Trim(item.Genre));
    if (!genre.empty()) ++counts[std::move(genre)];
  }
  const std::pair<const std::string, std::size_t>* best = nullptr;
  for (const auto& entry : counts) {
    if (best == nullptr || entry.second > best->second) best = &entry;
  }
  return best == nullptr ? std::string(kNoGenreFolder) : best->first;
}

bool IsMp3Name(std::string_view path) {
  return platform::MatchesMask(platform::FileNameView(path), kMp3Mask);
}

// A regular file (a link followed) takes the path; `status` is the entry itself.
bool FileTakes(const std::string& path, platform::TFileStatus& status) {
  if (platform::EntryStatusOf(path, status)) return false;
  if (!S_ISLNK(status.Mode)) return S_ISREG(status.Mode);
  return platform::FileExists(path);
}

bool SameEntry(const platform::TFileStatus& first, const platform::TFileStatus& second) {
  return first.Device == second.Device && first.Inode == second.Inode;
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
  TPlanner(const TMoveSettings& settings, const std::vector<TListItem>& items)
      : FSettings(settings) {
    // An item gives at most two actions (a folder to make, then its move or report): the
    // vector never grows, so FClaimed may name the targets the actions hold.
    Plan.Actions.reserve(2 * items.size());
    FClaimed.reserve(items.size());
    FMovedSources.reserve(items.size());
  }

  void PlanGroup(const std::vector<TListItem>& items, const TArtistGroup& group) {
    std::vector<std::reference_wrapper<const TListItem>> members;
    members.reserve(group.Lines.size());
    for (const std::size_t line : group.Lines) members.emplace_back(items[line]);
    std::string destination = FSettings.Root + "/";
    if (FSettings.Layout == TMoveLayout::GenreArtistAlbum) {
      destination += FolderName(GenreOf(members)) + "/";
    }
    const bool shared = static_cast<std::int64_t>(group.Lines.size()) < FSettings.MinFilesInFolder;
    destination += FolderName(shared ? kSharedArtistFolder : group.Artist) + "/";
    // Items of one album mostly follow each other: their folder is built once.
    const std::string* album = nullptr;
    std::string folder;
    for (const TListItem& item : members) {
      if (album == nullptr || item.Album != *album) {
        album = &item.Album;
        folder = IsBlank(item.Album) ? destination : destination + FolderName(item.Album) + "/";
      }
      PlanFile(item, folder, group.Artist, ++FLinesDone, shared);
    }
  }

  TMovePlan Plan;

 private:
  void PlanFile(const TListItem& item, const std::string& folder, const std::string& artist,
                std::size_t linesDone, bool shared) {
    const std::string& source = item.FileName;
    // The one look at the source (a link not followed): its type, and the size and time that
    // the journal keeps to know the file again.
    platform::TFileStatus status;
    // Gone since the search, or a folder named like a file: no file there, nothing to do.
    if (platform::EntryStatusOf(source, status) || S_ISDIR(status.Mode)) return;
    const mode_t type = status.Mode & S_IFMT;
    if (!FMovedSources.insert(source).second) return;  // listed twice
    std::string target = folder;
    target += platform::FileNameView(source);

    TMoveAction action;
    action.Source = source;
    action.Artist = artist;
    action.LinesDone = linesDone;
    action.SharedFolder = shared;
    action.Before = MoveFingerprintOf(status);
    action.SourceDevice = status.Device;
    const bool mp3 = S_ISREG(type) && IsMp3Name(source);
    if (S_ISLNK(type) || !mp3) {
      Report(std::move(action), target, S_ISLNK(type) ? kALink : kNotAnMp3File);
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
    if (taken && SameEntry(status, there)) return;  // already in place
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
    action.Target = std::move(target);
    FClaimed.insert(Plan.Actions.emplace_back(std::move(action)).Target);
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
    if (FLastState != nullptr && folder == FLastFolder) return *FLastState;
    FLastFolder = folder;
    FLastState = &LookUp(folder);
    return *FLastState;
  }

  TFolderState& LookUp(const std::string& folder) {
    const auto known = FFolders.find(folder);
    if (known != FFolders.end()) return known->second;
    TFolderState state;
    state.Exists = true;
    // `folder` ends in "/"; its parent is looked at first, once for all its sub-folders.
    const std::size_t parentEnd = folder.rfind('/', folder.size() - 2) + 1;
    if (parentEnd > FSettings.Root.size() + 1) {
      const TFolderState& parent = LookUp(folder.substr(0, parentEnd));
      state.Blocked = parent.Blocked;
      state.Exists = parent.Exists && !parent.Planned;
    }
    const bool emptyName = parentEnd == folder.size() - 1;  // adds no folder
    platform::TFileStatus status;
    if (state.Exists && state.Blocked.empty() && !emptyName) {
      if (platform::EntryStatusOf(folder.substr(0, folder.size() - 1), status)) {
        state.Exists = false;
      } else if (S_ISLNK(status.Mode) || !S_ISDIR(status.Mode)) {
        const auto why = S_ISLNK(status.Mode) ? std::errc::too_many_symbolic_link_levels
                                              : std::errc::not_a_directory;
        state.Blocked = std::make_error_code(why).message();
      }
    }
    return FFolders.emplace(folder, std::move(state)).first->second;
  }

  const TMoveSettings& FSettings;
  std::unordered_set<std::string_view> FClaimed;           // targets of planned moves
  std::unordered_set<std::string_view> FMovedSources;      // files already planned to move
  std::unordered_map<std::string, TFolderState> FFolders;  // references stay valid
  std::string FLastFolder;
  TFolderState* FLastState = nullptr;
  std::size_t FLinesDone = 0;  // items planned so far, in the order of the groups
};

// The part of a planned folder below the root, put into `below`; false when it lies elsewhere.
bool BelowRoot(std::string_view rootPrefix, std::string_view folder, std::string& below) {
  if (!folder.starts_with(rootPrefix)) return false;
  below.assign(folder.substr(rootPrefix.size()));
  return true;
}

}  // namespace

std::vector<TMoveGroup> GroupByArtist(const std::vector<TListItem>& items) {
  std::vector<TMoveGroup> groups;
  for (TArtistGroup& found : ArtistGroups(items)) {
    TMoveGroup& group = groups.emplace_back();
    group.Artist = std::move(found.Artist);
    group.Items.reserve(found.Lines.size());
    for (const std::size_t line : found.Lines) group.Items.push_back(items[line]);
    group.Lines = std::move(found.Lines);
  }
  return groups;
}

std::string GroupGenre(const TMoveGroup& group) {
  return GenreOf(group.Items);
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
  TPlanner planner(settings, items);
  planner.Plan.Root = settings.Root;
  for (const TArtistGroup& group : ArtistGroups(items)) planner.PlanGroup(items, group);
  planner.Plan.LineCount = items.size();
  PlanLeftovers(planner.Plan, settings.TakeCoverImages);
  return std::move(planner.Plan);
}

namespace {

// The path itself when it is absolute; else its absolute form, made in `scratch`.
const std::string& Absolute(const std::string& path, std::string& scratch) {
  if (path.starts_with('/')) return path;
  scratch = platform::AbsolutePath(path);
  return scratch;
}

// The folders below the root that making `folder` would make, outermost first, each once.
void AddFoldersToMake(const std::string& root, std::string folder,
                      std::unordered_set<std::string>& seen, std::vector<std::string>& out) {
  std::vector<std::string> missing;
  while (folder.size() > root.size() + 1 && folder.starts_with(root + "/")) {
    if (folder.back() == '/') folder.pop_back();
    if (seen.contains(folder) || platform::FolderExists(folder)) break;
    seen.insert(folder);
    missing.push_back(folder);
    folder = platform::FolderPart(folder);
  }
  out.insert(out.end(), missing.rbegin(), missing.rend());
}

// Records every move of the plan, with the size and modification time each file had when it was
// planned, which it keeps at its target, and the folders the moves will make.
std::error_code RecordMoves(const TMovePlan& plan, const TJournal& journal, const std::string& id) {
  const std::string root = platform::AbsolutePath(plan.Root);
  TRunText run(static_cast<std::int64_t>(std::time(nullptr)), "move", 0, root);
  run.SetId(id);
  std::unordered_set<std::string> seen;
  std::vector<std::string> folders;
  std::string scratch;
  for (const TMoveAction& action : plan.Actions) {
    if (action.Kind == TMoveActionKind::CreateFolder)
      AddFoldersToMake(root, Absolute(action.Target, scratch), seen, folders);
  }
  for (const std::string& folder : folders) run.AddMadeFolder(folder);
  std::size_t pathBytes = 0;
  for (const TMoveAction& action : plan.Actions) {
    pathBytes += action.Source.size() + action.Target.size();
  }
  run.Reserve(plan.Actions.size(), pathBytes);
  std::string from;
  std::string to;
  for (const TMoveAction& action : plan.Actions) {
    if (action.Kind != TMoveActionKind::MoveFile) continue;
    run.AddMove(Absolute(action.Source, from), Absolute(action.Target, to), action.Before);
  }
  if (!run.HasEntries()) return {};
  return journal.Append(run);
}

// Whether taking the folder away could touch the root: it is the root or lies above it.
bool HoldsRoot(const std::string& folder, const std::string& root) {
  return root == folder || root.starts_with(folder + "/");
}

// Takes away each folder files left that is empty now, innermost first; returns those it took.
std::vector<std::string> RemoveEmptiedFolders(const std::set<std::string>& left,
                                              const std::string& root) {
  std::vector<std::string> folders;
  const std::string absoluteRoot = platform::AbsolutePath(root);
  for (const std::string& folder : left) {
    if (folder.empty()) continue;  // a bare name: the working folder, which stays
    std::string path = platform::AbsolutePath(folder);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.size() > 1 && !HoldsRoot(path, absoluteRoot)) folders.push_back(std::move(path));
  }
  std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() > b.size() : a < b;
  });
  std::vector<std::string> removed;
  for (const std::string& folder : folders) {
    if (!platform::RemoveEmptyFolder(folder)) removed.push_back(folder);
  }
  return removed;
}

}  // namespace

TMoveSummary PerformMoves(const TMovePlan& plan, const TMoveCallbacks& callbacks,
                          const TJournal* journal) {
  TMoveSummary summary;
  const bool recorded = journal != nullptr && (journal->Enabled() || journal->Missing());
  TJournalDone done;
  if (recorded) {
    done.Id = NewRunId();
    const auto error = journal->Missing() ? make_error_code(TJournalError::NoStateFolder)
                                          : RecordMoves(plan, *journal, done.Id);
    if (error) {
      summary.Failed = 1;
      if (callbacks.Failed) {
        callbacks.Failed(
            {plan.Root, journal->Folder(), JournalFailureMessage(*journal, error, "the moves")});
      }
      return summary;
    }
  }
  std::size_t entry = 0;                   // the journal's entry of the next file moved
  std::vector<std::string> targetFolders;  // where files went: a kill's leftovers there go
  platform::TRootedMover mover(plan.Root);
  const std::string rootPrefix = plan.Root + "/";
  std::unordered_map<std::string, std::string> failedFolders;
  // Folders made by a CreateFolder action, until the first move into them.
  std::unordered_map<std::string, std::vector<std::string>> madeFor;
  std::string artist;
  const auto report = [&](const TMoveError& error) {
    ++summary.Failed;
    if (callbacks.Failed) callbacks.Failed(error);
  };
  const std::string outside = std::make_error_code(std::errc::invalid_argument).message();
  // Kept from file to file, so that their memory is reused.
  std::string folder;
  std::string below;
  std::string name;
  std::vector<std::string> created;
  std::set<std::string> left;        // folders files moved out of
  std::set<std::string> songStayed;  // folders a song failed to leave: their covers stay too
  for (const TMoveAction& action : plan.Actions) {
    if (callbacks.StopRequested && callbacks.StopRequested()) {
      summary.Stopped = true;
      for (const auto& made : madeFor) mover.RemoveEmptyFolders(made.second);
      break;
    }
    if (action.Artist != artist) {
      artist = action.Artist;
      if (callbacks.ArtistChanged) callbacks.ArtistChanged(artist);
    }
    created.clear();
    switch (action.Kind) {
      case TMoveActionKind::CreateFolder: {
        const auto error = BelowRoot(rootPrefix, action.Target, below)
                               ? mover.MakeFolders(below, created)
                               : std::make_error_code(std::errc::invalid_argument);
        if (error) {
          failedFolders.emplace(action.Target, error.message());
          mover.RemoveEmptyFolders(created);
        } else if (!created.empty()) {
          madeFor[action.Target] = std::move(created);
        }
        break;
      }
      case TMoveActionKind::MoveFile: {
        const std::string_view target = action.Target;
        const std::size_t nameStart = target.rfind('/') + 1;  // 0 for a bare name
        folder.assign(target.substr(0, nameStart));
        name.assign(target.substr(nameStart));
        if (const auto made = madeFor.empty() ? madeFor.end() : madeFor.find(folder);
            made != madeFor.end()) {
          created = std::move(made->second);
          madeFor.erase(made);
        }
        const auto failed =
            failedFolders.empty() ? failedFolders.end() : failedFolders.find(folder);
        const std::size_t failedBefore = summary.Failed;
        if (action.CoverImage && songStayed.contains(platform::FolderPart(action.Source))) {
          report({action.Source, action.Target, std::string(kSongsStayed)});
        } else if (failed != failedFolders.end()) {
          report({action.Source, folder, failed->second});
        } else if (!BelowRoot(rootPrefix, folder, below)) {
          report({action.Source, action.Target, outside});
        } else if (const auto error =
                       mover.MoveInto(action.Source, below, name, created, action.SourceDevice)) {
          report({action.Source, action.Target, error.message()});
          mover.RemoveEmptyFolders(created);
        }
        if (summary.Failed != failedBefore) {
          done.NotDone.push_back(entry++);
          if (!action.CoverImage) songStayed.insert(platform::FolderPart(action.Source));
        } else {
          left.insert(platform::FolderPart(action.Source));
          ++entry;
          if (targetFolders.empty() || targetFolders.back() != folder)
            targetFolders.push_back(folder);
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
  if (summary.Stopped) {
    std::size_t planned = 0;
    for (const TMoveAction& action : plan.Actions)
      planned += action.Kind == TMoveActionKind::MoveFile ? 1 : 0;
    while (entry < planned) done.NotDone.push_back(entry++);
  }
  for (const std::string& target : targetFolders) platform::RemoveStrayTemporaries(target);
  summary.RemovedFolders = RemoveEmptiedFolders(left, plan.Root);
  done.RemovedFolders = summary.RemovedFolders;
  // What the run did; without it, an undo finds each file where the moves left it.
  if (recorded && entry > 0) journal->AppendDone(done);
  if (callbacks.Progress && !summary.Stopped) callbacks.Progress(plan.LineCount);
  if (!artist.empty() && callbacks.ArtistChanged) callbacks.ArtistChanged("");
  return summary;
}

std::string MoveErrorMessage(const TMoveError& error) {
  return "Could not move file \r\n" + error.Source + "\r\n to \r\n" + error.Target +
         "\r\n\r\nThe file might be read-only or currently being used";
}

}  // namespace sorrelwright
