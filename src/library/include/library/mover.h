// The organiser: moves listed files into Artist/Album or Genre/Artist/Album folders under a root.
// A run is first planned (which folders to make, which file goes where) and then performed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/journal.h"
#include "library/list_line.h"

namespace sorrelwright {

inline constexpr std::string_view kUnknownArtistFolder = "Unknown (Other)";
inline constexpr std::string_view kSharedArtistFolder = "Other";
inline constexpr std::string_view kNoGenreFolder = "other";

enum class TMoveLayout { GenreArtistAlbum, ArtistAlbum };

struct TMoveSettings {
  std::string Root;  // the root folder, as chosen; "/" is appended
  TMoveLayout Layout = TMoveLayout::ArtistAlbum;
  int MinFilesInFolder = 3;  // fewer songs of an artist go into the shared folder
  // A source folder's cover images go with its songs when every song in it goes to one folder.
  bool TakeCoverImages = false;
};

// The entries of one artist, wherever they stand in the list.
struct TMoveGroup {
  std::string Artist;  // the first entry's artist as it stands, or kUnknownArtistFolder
  std::vector<TListItem> Items;
  std::vector<std::size_t> Lines;  // the items' indices in the list, in its order
};

enum class TMoveActionKind { CreateFolder, MoveFile, ReportError };

struct TMoveAction {
  TMoveActionKind Kind = TMoveActionKind::MoveFile;
  std::string Source;   // MoveFile, ReportError: the listed file
  std::string Target;   // CreateFolder: the folder; MoveFile, ReportError: the destination
  std::string Error;    // ReportError: why the file cannot be moved
  std::string Artist;   // the group the action belongs to
  TFingerprint Before;  // MoveFile: the source's size and time when it was planned
  std::optional<std::uint64_t> SourceDevice;  // MoveFile: the file system the source lay on
  std::size_t LinesDone = 0;  // list entries handled once this action is done, in plan order
  bool CoverImage = false;    // MoveFile: an image that goes along with its folder's songs
  bool SharedFolder = false;  // MoveFile: into the folder shared by artists of few songs
};

struct TMovePlan {
  std::string Root;  // every folder the plan makes or fills lies beneath it
  std::vector<TMoveAction> Actions;
  std::size_t LineCount = 0;
  // What stays in the folders the songs leave: every entry no action takes, a folder with "/"
  // after its name; in the order of the folders, each folder's entries by name.
  std::vector<std::string> StaysBehind;
};

// A file that could not be moved: where from, where to (as far as it was built), and why.
struct TMoveError {
  std::string Source;
  std::string Target;
  std::string Error;
};

struct TMoveCallbacks {
  std::function<void(std::string_view artist)> ArtistChanged;  // the group being handled
  std::function<void(std::size_t linesDone)> Progress;         // ends at the plan's LineCount
  std::function<void(const TMoveAction& move)> Moved;          // a file arrived at its target
  std::function<void(const TMoveError& error)> Failed;         // the run goes on afterwards
  // Asked before each step of the plan: true ends the run there, the rest left undone.
  std::function<bool()> StopRequested;
};

struct TMoveSummary {
  std::size_t Moved = 0;
  std::size_t Failed = 0;
  bool Stopped = false;  // StopRequested ended the run early
  // The source folders the run emptied and took away, innermost first.
  std::vector<std::string> RemovedFolders;
};

// Items whose artists agree after lower-casing and trimming form one group wherever they stand
// in the list, named by the first of them; items without artist join the group of
// kUnknownArtistFolder. Groups come in the order of their first item.
std::vector<TMoveGroup> GroupByArtist(const std::vector<TListItem>& items);
// The most frequent genre of the group, trimmed and lower-cased; ties go to the first in
// alphabetical order; kNoGenreFolder when no item has one.
std::string GroupGenre(const TMoveGroup& group);
// A folder name made from tag text: cleaned with trailing dots stripped; "." and ".." give the
// empty text, so that no name can climb out of the root.
std::string FolderName(std::string_view text);
// The path itself when `isTaken` says it is free; else the first "name (n).ext" that is free.
std::string UniqueFileName(const std::string& path,
                           const std::function<bool(const std::string&)>& isTaken);
// UniqueFileName against the files that exist.
std::string UniqueFileName(const std::string& path);

// The texts of a listed file that is not moved.
inline constexpr std::string_view kNotAnMp3File = "not an MP3 file";
inline constexpr std::string_view kALink = "a link";
// A cover image that stays because a song of its folder did not move.
inline constexpr std::string_view kSongsStayed = "a song of its folder did not move";

// A cover image, by its name: one ending in ".jpg", ".jpeg" or ".png", in any case.
bool IsCoverImageName(std::string_view name);

// The actions that move every existing listed file to its place. Only what a search finds is
// moved: a regular file whose name matches "*.mp3"; a symbolic link or any other file gets a
// ReportError action and stays. Missing files (and folders) and files already at their place get
// no action; a name taken on disk or by an earlier planned move is numbered. A folder below the
// root that is a symbolic link or no folder makes an error of every file that would go there.
TMovePlan PlanMoves(const std::vector<TListItem>& items, const TMoveSettings& settings);
// With TakeCoverImages, the plan moves the cover images of each source folder whose songs all
// move into one folder (none left in it, listed or not) after the songs, into that folder; and
// it lists what stays behind in the source folders.
// Performs the plan in order; a failure is reported and the run goes on. Folders below the root
// are entered without following symbolic links, and a file whose move fails takes the empty
// folders made for it away again. A cover image stays when a song of its folder did not move.
// At the end, each folder a file left that is empty now is taken away (never the root or a
// folder above it), and named in the journal, so that an undo makes it again.
// With a journal, the moves are recorded there first, so that they can be undone; when they
// cannot be recorded, nothing moves and the one failure says why.
TMoveSummary PerformMoves(const TMovePlan& plan, const TMoveCallbacks& callbacks,
                          const TJournal* journal = nullptr);

// The text shown for a file that could not be moved.
std::string MoveErrorMessage(const TMoveError& error);

}  // namespace sorrelwright
