// What a move does around the songs: cover images taken along, what stays behind, the source
// folders it empties, and a run stopped half-way.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <utility>

#include "fixtures.h"
#include "library/journal.h"
#include "library/mover.h"
#include "library/undo.h"
#include "platform/files.h"

namespace sorrelwright {
namespace {

using test::ReadFileBytes;
using test::TTempFolder;
using test::WriteFileBytes;

namespace fs = std::filesystem;

// Every entry below the folder with its bytes, by path relative to it; folders end in "/".
std::map<std::string, std::string> Tree(const std::string& folder) {
  std::map<std::string, std::string> tree;
  if (!fs::exists(folder)) return tree;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string relative = entry.path().string().substr(folder.size());
    tree[entry.is_directory() ? relative + "/" : relative] =
        entry.is_directory() ? "" : ReadFileBytes(entry.path().string());
  }
  return tree;
}

TListItem Item(std::string path, std::string artist, std::string album = "") {
  TListItem item;
  item.FileName = std::move(path);
  item.Artist = std::move(artist);
  item.Album = std::move(album);
  return item;
}

class MoveLeftovers : public testing::Test {
 protected:
  // A song of `artist` and `album` in the folder below the music folder.
  TListItem Song(const std::string& folder, const std::string& name, const std::string& album,
                 const std::string& artist = "Kestrel") {
    fs::create_directories(FMusic / folder);
    const std::string path = FMusic / (folder + "/" + name);
    WriteFileBytes(path, "song " + name);
    return Item(path, artist, album);
  }
  void Other(const std::string& path, const std::string& bytes = "other") {
    fs::create_directories(fs::path(FMusic / path).parent_path());
    WriteFileBytes(FMusic / path, bytes);
  }
  TMovePlan Plan(const std::vector<TListItem>& items, bool covers = false) {
    return PlanMoves(items, Settings(Root(), covers));
  }
  std::string Root() const { return FRoot.Path() + "lib"; }
  static TMoveSettings Settings(const std::string& root, bool covers = false) {
    TMoveSettings settings;
    settings.Root = root;
    settings.MinFilesInFolder = 1;
    settings.TakeCoverImages = covers;
    return settings;
  }

  TTempFolder FMusic;
  TTempFolder FRoot;
  TTempFolder FState;
  TJournal FJournal{FState / "journal"};
};

TEST_F(MoveLeftovers, CoverImagesGoAlongOnlyWhenTicked) {
  const std::vector<TListItem> items = {Song("a", "1.mp3", "Tides"), Song("a", "2.mp3", "Tides"),
                                        Song("a/bonus", "3.mp3", "Tides")};
  Other("a/cover.jpg", "front");
  Other("a/Back.PNG", "back");
  Other("a/notes.cue");
  Other("a/scans/inlay.jpg");
  // a/bonus/ is left by its song and is not named: what stays in it would be.

  const TMovePlan kept = Plan(items);
  EXPECT_EQ(kept.StaysBehind,
            (std::vector<std::string>{FMusic / "a/Back.PNG", FMusic / "a/cover.jpg",
                                      FMusic / "a/notes.cue", FMusic / "a/scans/"}));

  const TMovePlan taken = Plan(items, true);
  EXPECT_EQ(taken.StaysBehind,
            (std::vector<std::string>{FMusic / "a/notes.cue", FMusic / "a/scans/"}));
  EXPECT_EQ(PerformMoves(taken, {}).Moved, 5u);
  EXPECT_EQ(ReadFileBytes(Root() + "/Kestrel/Tides/cover.jpg"), "front");
  EXPECT_EQ(ReadFileBytes(Root() + "/Kestrel/Tides/Back.PNG"), "back");
  EXPECT_EQ(Tree(FMusic / "a/"),
            (std::map<std::string, std::string>{
                {"notes.cue", "other"}, {"scans/", ""}, {"scans/inlay.jpg", "other"}}));
}

TEST_F(MoveLeftovers, CoverImagesStayWhereSongsPartOrStay) {
  // Two albums from one folder; a song nobody listed; a song that is a link.
  const std::vector<TListItem> items = {Song("two", "1.mp3", "Tides"), Song("two", "2.mp3", "Ebb"),
                                        Song("unlisted", "1.mp3", "X")};
  Other("two/cover.jpg");
  Other("unlisted/cover.jpg");
  Other("unlisted/extra.mp3");
  const TMovePlan plan = Plan(items, true);
  for (const auto& action : plan.Actions) EXPECT_FALSE(action.CoverImage) << action.Source;
  EXPECT_EQ(plan.StaysBehind,
            (std::vector<std::string>{FMusic / "two/cover.jpg", FMusic / "unlisted/cover.jpg",
                                      FMusic / "unlisted/extra.mp3"}));
}

TEST_F(MoveLeftovers, ACoverStaysWhenASongOfItsFolderFailsToMove) {
  const std::vector<TListItem> items = {Song("a", "1.mp3", "Tides"), Song("a", "2.mp3", "Tides")};
  Other("a/cover.jpg");
  const TMovePlan plan = Plan(items, true);
  fs::remove(items[1].FileName);  // gone between the plan and the run
  std::vector<TMoveError> errors;
  TMoveCallbacks callbacks;
  callbacks.Failed = [&](const TMoveError& error) { errors.push_back(error); };
  const TMoveSummary summary = PerformMoves(plan, callbacks);
  EXPECT_EQ(summary.Moved, 1u);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[1].Source, FMusic / "a/cover.jpg");
  EXPECT_EQ(errors[1].Error, kSongsStayed);
  EXPECT_TRUE(platform::FileExists(FMusic / "a/cover.jpg"));
}

TEST_F(MoveLeftovers, EmptiedFoldersGoAndUndoMakesThemAgainByteForByte) {
  const std::vector<TListItem> items = {Song("Old/Tides", "1.mp3", "Tides"),
                                        Song("Old/Tides", "2.mp3", "Tides"),
                                        Song("Keep", "3.mp3", "Ebb")};
  Other("Old/Tides/cover.jpg", "front");
  Other("Keep/readme.txt");
  const auto before = Tree(FMusic.Path());
  const TMoveSummary summary = PerformMoves(Plan(items, true), {}, &FJournal);
  EXPECT_EQ(summary.Moved, 4u);
  // Old/Tides held only what moved; Old held only Old/Tides. Keep holds a file and stays.
  EXPECT_EQ(summary.RemovedFolders, (std::vector<std::string>{FMusic / "Old/Tides"}));
  EXPECT_FALSE(fs::exists(FMusic / "Old/Tides"));
  EXPECT_TRUE(fs::exists(FMusic / "Old"));  // it never held a file of the run
  EXPECT_TRUE(fs::exists(FMusic / "Keep/readme.txt"));

  const std::vector<TJournalRun> runs = FJournal.Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].RemovedFolders, summary.RemovedFolders);
  const TUndoResult undone = UndoRun(FJournal, runs[0]);
  ASSERT_TRUE(undone.Errors.empty()) << undone.Errors.front();
  EXPECT_EQ(Tree(FMusic.Path()), before);
  EXPECT_TRUE(Tree(Root() + "/").empty());
}

TEST_F(MoveLeftovers, TheRootAndWhatHoldsItStay) {
  // Songs lying in the root itself, and in the folder above it, move down into it.
  const std::string root = FMusic / "lib";
  fs::create_directories(root);
  WriteFileBytes(root + "/in.mp3", "in");
  WriteFileBytes(FMusic / "above.mp3", "above");
  const std::vector<TListItem> items = {Item(root + "/in.mp3", "K"),
                                        Item(FMusic / "above.mp3", "K")};
  const TMoveSummary summary = PerformMoves(PlanMoves(items, Settings(root)), {});
  EXPECT_EQ(summary.Moved, 2u);
  EXPECT_TRUE(summary.RemovedFolders.empty());
  EXPECT_TRUE(fs::is_directory(root));
}

TEST_F(MoveLeftovers, StopEndsTheRunAfterTheFileInHand) {
  std::vector<TListItem> items;
  for (const char* name : {"1.mp3", "2.mp3", "3.mp3"}) items.push_back(Song("a", name, "Tides"));
  std::vector<std::string> moved;
  TMoveCallbacks callbacks;
  callbacks.Moved = [&](const TMoveAction& action) { moved.push_back(action.Source); };
  callbacks.StopRequested = [&] { return !moved.empty(); };
  const TMoveSummary summary = PerformMoves(Plan(items), callbacks, &FJournal);
  EXPECT_TRUE(summary.Stopped);
  EXPECT_EQ(moved, std::vector<std::string>{items[0].FileName});
  EXPECT_TRUE(platform::FileExists(items[1].FileName));
  EXPECT_TRUE(platform::FileExists(items[2].FileName));
  EXPECT_TRUE(summary.RemovedFolders.empty());
  // The journal knows only the one move happened: an undo puts back that one.
  const std::vector<TJournalRun> runs = FJournal.Runs();
  ASSERT_EQ(runs.size(), 1u);
  ASSERT_EQ(runs[0].Entries.size(), 1u);
  EXPECT_EQ(runs[0].Entries[0].FromPath, items[0].FileName);
}

TEST_F(MoveLeftovers, StopLeavesNoEmptyFolderInTheRoot) {
  const std::vector<TListItem> items = {Song("a", "1.mp3", "Tides", "Ash"),
                                        Song("a", "2.mp3", "Ebb", "Birch")};
  std::vector<std::string> moved;
  bool folderMade = false;
  TMoveCallbacks callbacks;
  callbacks.Moved = [&](const TMoveAction& action) { moved.push_back(action.Source); };
  // Stops right after the folder of the second song was made, before the song moves.
  callbacks.StopRequested = [&] { return !moved.empty() && std::exchange(folderMade, true); };
  const TMoveSummary summary = PerformMoves(Plan(items), callbacks);
  EXPECT_TRUE(summary.Stopped);
  EXPECT_EQ(moved, std::vector<std::string>{items[0].FileName});
  EXPECT_EQ(Tree(Root() + "/"),
            (std::map<std::string, std::string>{
                {"Ash/", ""}, {"Ash/Tides/", ""}, {"Ash/Tides/1.mp3", "song 1.mp3"}}));
}

}  // namespace
}  // namespace sorrelwright
