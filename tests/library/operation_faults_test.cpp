// Whole operations under failure: a save (rewrite without the trailer, then rename) and a mover
// run (folders, moves on one file system and copies between two) are repeated with each of their
// platform calls failing in turn, and with a full disk; a save also killed at each call. After
// every run each file is whole at its old or its new place, with its old or its new tag, no audio
// byte is lost and nothing stray is left; a second run without failures then finishes the work.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fault_scope.h"
#include "fixtures.h"
#include "library/journal.h"
#include "library/mover.h"
#include "library/save_track.h"
#include "library/undo.h"
#include "platform/faults.h"
#include "platform/files.h"
#include "platform/new_file.h"
#include "platform/paths.h"
#include "rewrite_checks.h"

namespace sorrelwright {
namespace {

using platform::TOperation;
using test::ModeOf;
using test::ReadFileBytes;
using test::TTempFolder;
using test::WriteFileBytes;

// Every file under `folder` (recursively) with its bytes, by path.
// A folder that is not there (a move takes away the folders it empties) holds no file.
std::map<std::string, std::string> FilesUnder(const std::string& folder) {
  std::map<std::string, std::string> files;
  if (!std::filesystem::exists(folder)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_directory()) files[entry.path().string()] = ReadFileBytes(entry.path().string());
  }
  return files;
}

TEST(FailCallsOnPaths, RenamesOutOfTheFolderFailBesideAnyPlan) {
  TTempFolder folder;
  std::filesystem::create_directory(folder / "far");
  WriteFileBytes(folder / "far/a", "a");
  WriteFileBytes(folder / "near", "n");
  test::TFaultScope faults;
  faults.FailCallsOnPaths(TOperation::Rename, folder / "far/", EXDEV);
  faults.StartCounting();  // a plan armed later keeps the rule
  EXPECT_EQ(platform::RenameNoReplace(folder / "far/a", folder / "b"),
            std::errc::cross_device_link);
  EXPECT_FALSE(platform::FileExists(folder / "b"));
  EXPECT_FALSE(platform::RenameNoReplace(folder / "near", folder / "far/n"));
  EXPECT_FALSE(platform::RemoveFile(folder / "far/a"));  // other operations pass
  EXPECT_EQ(platform::CallCount(TOperation::Rename), 2);
  faults.Clear();
  EXPECT_FALSE(platform::RenameNoReplace(folder / "far/n", folder / "near"));
}

// ---------------------------------------------------------------------------------------------
// Save

const std::string kSaveAudio = test::Audio(300 * 1024 + 7, 's');

std::string OldTrackBytes() {
  test::TTrailerFields trailer;
  trailer.Title = "v1 title";
  trailer.Artist = "v1 artist";
  trailer.Track = 2;
  return test::Tag(3, test::Frame23("TIT2", test::Latin1Text("old title")), 64) + kSaveAudio +
         test::Trailer(trailer);
}

struct TSaveCase {
  const char* Name;
  mode_t Mode;  // the new file keeps it, read-only included
  bool Rename;
};

class SaveFaults : public testing::TestWithParam<TSaveCase> {
 protected:
  void SetUp() override {
    FOld = OldTrackBytes();
    // One save without failures gives the new name and the new bytes.
    Prepare();
    const TSaveResult result = Save();
    ASSERT_TRUE(result.Saved) << result.WriteError;
    FNewPath = result.Path;
    FNew = ReadFileBytes(FNewPath);
    ASSERT_EQ(FNew.substr(FNew.size() - kSaveAudio.size()), kSaveAudio);
    ASSERT_EQ(FNewPath != FOldPath, GetParam().Rename);
  }
  void Prepare() {
    std::filesystem::remove_all(FFolder.Path() + "music");
    std::filesystem::create_directory(FFolder.Path() + "music");
    WriteFileBytes(FOldPath, FOld);
    ASSERT_EQ(::chmod(FOldPath.c_str(), GetParam().Mode), 0);
  }

  TSaveResult Save(const std::string& path) {
    TMP3File track;
    track.Load(path);
    TSaveRequest request;
    request.Path = path;
    request.NamingPattern = std::string(kDefaultNamingFormat);
    request.Rename = GetParam().Rename;
    request.Fields = {.Title = "New Title",
                      .Artist = "Heron",
                      .Album = "Estuary",
                      .Year = "2003",
                      .Genre = "Folk",
                      .Track = "4"};
    return SaveTrack(request, track);
  }
  TSaveResult Save() { return Save(FOldPath); }

  // The folder holds the one file, with its permission bits: the old bytes under the old name
  // (a failed save changes nothing, the name included), or the new bytes under the old name (the
  // rename failed) or the new one.
  void CheckWhole(const std::string& what, const TSaveResult& result) {
    const auto files = FilesUnder(FFolder.Path() + "music");
    ASSERT_EQ(files.size(), 1u) << what << ": stray or lost files";
    const auto& [path, bytes] = *files.begin();
    EXPECT_EQ(result.Path, path) << what;
    EXPECT_EQ(ModeOf(path), GetParam().Mode) << what;
    const bool fresh = bytes == FNew;
    EXPECT_TRUE(bytes == FOld || fresh)
        << what << ": the file is neither old nor new, " << bytes.size() << " bytes";
    EXPECT_EQ(result.Saved, fresh) << what;
    EXPECT_TRUE(path == FOldPath || (fresh && path == FNewPath)) << what << ": " << path;
    // A failing look at the file before anything is done reads as a missing file.
    if (result.FileFound) {
      EXPECT_EQ(result.Saved, result.WriteError.empty()) << what;
      if (GetParam().Rename) {
        EXPECT_EQ(path == FNewPath, result.Saved && result.RenameError.empty()) << what;
      }
    } else {
      EXPECT_TRUE(bytes == FOld && path == FOldPath) << what;
    }
  }

  // A save without failures finishes the work the failed one left.
  void CheckRetry(const std::string& what, const std::string& path) {
    const TSaveResult again = Save(path);
    EXPECT_TRUE(again.Saved) << what << ": retry: " << again.WriteError;
    EXPECT_EQ(again.Path, FNewPath) << what;
    const auto files = FilesUnder(FFolder.Path() + "music");
    ASSERT_EQ(files.size(), 1u) << what;
    EXPECT_TRUE(files.begin()->second == FNew) << what << ": retry left other bytes";
  }

  // Prepares the file, arms the switch, saves, then checks and retries.
  void RunAndCheck(const std::string& what, const std::function<void()>& arm) {
    Prepare();
    arm();
    const TSaveResult result = Save();
    FFaults.Clear();
    CheckWhole(what, result);
    CheckRetry(what, result.Path);
  }

  TTempFolder FFolder;
  std::string FOldPath = FFolder / "music/old name.mp3";
  std::string FOld, FNew, FNewPath;
  test::TFaultScope FFaults;
};

TEST_P(SaveFaults, FailingEachCallInTurnLeavesOldOrNewFile) {
  Prepare();
  FFaults.StartCounting();
  ASSERT_TRUE(Save().Saved);
  const int calls = platform::CallCount(TOperation::Any);
  FFaults.Clear();
  ASSERT_GT(calls, 10);
  RecordProperty("calls", calls);
  for (int errorNumber : {EIO, EACCES}) {
    for (int nth = 1; nth <= calls; ++nth) {
      RunAndCheck("call " + std::to_string(nth) + " of " + std::to_string(calls) + ", errno " +
                      std::to_string(errorNumber),
                  [&] { FFaults.FailNthCall(TOperation::Any, nth, errorNumber); });
    }
  }
}

TEST_P(SaveFaults, FullDiskDuringTheRewriteKeepsTheOldFile) {
  for (TOperation operation : {TOperation::Write, TOperation::CopyData}) {
    Prepare();
    FFaults.StartCounting();
    ASSERT_TRUE(Save().Saved);
    const int calls = platform::CallCount(operation);
    FFaults.Clear();
    ASSERT_GE(calls, 1);
    RecordProperty(operation == TOperation::Write ? "writes" : "copies", calls);
    for (int nth = 1; nth <= calls; ++nth) {
      const std::string what = "full disk from call " + std::to_string(nth) + " of " +
                               (operation == TOperation::Write ? "Write" : "CopyData");
      Prepare();
      FFaults.FailFromNthCall(operation, nth, ENOSPC);
      const TSaveResult result = Save();
      FFaults.Clear();
      EXPECT_FALSE(result.Saved) << what;
      EXPECT_EQ(result.WriteError,
                "'" + FOldPath + "': the disk is full (" +
                    std::make_error_code(std::errc::no_space_on_device).message() +
                    "); the file was left as it was")
          << what;
      CheckWhole(what, result);
      CheckRetry(what, result.Path);
    }
  }
}

TEST_P(SaveFaults, KilledAtEachCallLeavesOldOrNewFile) {
  Prepare();
  FFaults.StartCounting();
  ASSERT_TRUE(Save().Saved);
  const int calls = platform::CallCount(TOperation::Any);
  FFaults.Clear();
  // The new file has a hidden name from the first link to the first rename.
  Prepare();
  const int linked = test::IndexOfCall(TOperation::Link, 1, [&] { Save(); });
  Prepare();
  const int renamed = test::IndexOfCall(TOperation::Rename, 1, [&] { Save(); });
  for (int nth = 1; nth <= calls; ++nth) {
    const std::string what =
        "killed at call " + std::to_string(nth) + " of " + std::to_string(calls);
    Prepare();
    ASSERT_TRUE(test::RunKilledAtCall(nth, [&] { Save(); })) << what;
    auto files = FilesUnder(FFolder.Path() + "music");
    std::string path;
    for (auto it = files.begin(); it != files.end();) {
      if (platform::FileNamePart(it->first).rfind(platform::kHiddenNamePrefix, 0) == 0) {
        // Only between the two steps that put the complete new file in place.
        EXPECT_TRUE(linked < nth && nth <= renamed) << what << ": " << it->first << " left";
        EXPECT_TRUE(it->second == FNew) << what << ": incomplete " << it->first;
        std::filesystem::remove(it->first);
        it = files.erase(it);
      } else {
        path = it->first;
        ++it;
      }
    }
    ASSERT_EQ(files.size(), 1u) << what << ": stray or lost files";
    const std::string& bytes = files.begin()->second;
    EXPECT_TRUE((path == FOldPath && (bytes == FOld || bytes == FNew)) ||
                (path == FNewPath && bytes == FNew))
        << what << ": " << path << ", " << bytes.size() << " bytes";
    EXPECT_EQ(ModeOf(path), GetParam().Mode) << what;
    CheckRetry(what, path);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveFaults,
                         testing::Values(TSaveCase{"RenameWritable", 0644, true},
                                         TSaveCase{"RenameReadOnly", 0444, true},
                                         TSaveCase{"RenameSetgid", 02664, true},
                                         TSaveCase{"KeepName", 0640, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------------------------
// Mover

struct TMoverCase {
  const char* Name;
  bool CrossDevice;  // renames out of the source folder fail with EXDEV: the copy path runs
};

class MoverFaults : public testing::TestWithParam<TMoverCase> {
 protected:
  // Four files of one artist on two albums and one of another artist, fresh in the source folder;
  // the library folder emptied.
  void Prepare() {
    std::filesystem::remove_all(FSource.Path() + "in");
    std::filesystem::remove_all(FRoot.Path() + "lib");
    std::filesystem::create_directories(FSource.Path() + "in");
    FItems.clear();
    FOriginals.clear();
    const struct {
      const char* Name;
      const char* Artist;
      const char* Album;
      mode_t Mode;
    } files[] = {{"a1.mp3", "Heron", "Estuary", 0644},
                 {"a2.mp3", "Heron", "Estuary", 0600},
                 {"a3.mp3", "Heron", "Marsh", 0444},
                 {"b1.mp3", "Kestrel", "Cliffs", 0664}};
    char seed = 'k';
    for (const auto& file : files) {
      const std::string path = SourceFolder() + file.Name;
      const std::string bytes = test::Audio(64 * 1024 + static_cast<std::size_t>(seed), seed);
      ++seed;
      WriteFileBytes(path, bytes);
      ASSERT_EQ(::chmod(path.c_str(), file.Mode), 0);
      FOriginals[path] = {bytes, file.Mode};
      FItems.push_back({.FileName = path,
                        .Artist = file.Artist,
                        .Title = "t",
                        .Album = file.Album,
                        .Genre = "",
                        .Track = "1"});
    }
  }
  void ArmDevice() {
    if (GetParam().CrossDevice) {
      FFaults.FailCallsOnPaths(TOperation::Rename, SourceFolder(), EXDEV);
    }
  }
  std::string SourceFolder() const { return FSource.Path() + "in/"; }
  TMoveSettings Settings() const {
    return {
        .Root = FRoot.Path() + "lib", .Layout = TMoveLayout::ArtistAlbum, .MinFilesInFolder = 1};
  }

  // Plans, arms the switch, performs; the sources reported as failed. The switch stays armed.
  std::set<std::string> Run(const std::function<void()>& arm, TMoveSummary& summary) {
    const TMovePlan plan = PlanMoves(FItems, Settings());
    FTargets.clear();
    for (const auto& action : plan.Actions) {
      if (action.Kind == TMoveActionKind::MoveFile) FTargets[action.Source] = action.Target;
    }
    std::set<std::string> failed;
    TMoveCallbacks callbacks;
    callbacks.Failed = [&](const TMoveError& error) { failed.insert(error.Source); };
    arm();
    ArmDevice();
    summary = PerformMoves(plan, callbacks);
    return failed;
  }

  // How many calls of `operation` a run without failures makes; its targets are the final places.
  int CountCalls(TOperation operation) {
    Prepare();
    TMoveSummary summary;
    const auto failed = Run([this] { FFaults.StartCounting(); }, summary);
    const int calls = platform::CallCount(operation);
    FFaults.Clear();
    EXPECT_TRUE(failed.empty());
    EXPECT_EQ(summary.Moved, FOriginals.size());
    FFinalPlaces = FTargets;
    return calls;
  }

  // Every file exactly once, whole, with its permission bits, at its source when its move was
  // reported failed and at its target otherwise; no other file anywhere.
  void CheckWhole(const std::string& what, const std::set<std::string>& failed,
                  const TMoveSummary& summary) {
    ASSERT_EQ(FTargets.size(), FOriginals.size()) << what;
    auto files = FilesUnder(SourceFolder());
    if (std::filesystem::exists(Settings().Root)) files.merge(FilesUnder(Settings().Root));
    EXPECT_EQ(files.size(), FOriginals.size()) << what << ": stray or lost files";
    for (const auto& [source, original] : FOriginals) {
      const std::string& place = failed.count(source) ? source : FTargets[source];
      const auto found = files.find(place);
      ASSERT_NE(found, files.end()) << what << ": " << source << " is not at " << place;
      EXPECT_TRUE(found->second == original.first) << what << ": " << place << " changed";
      EXPECT_EQ(ModeOf(place), original.second) << what << ": " << place;
    }
    EXPECT_EQ(summary.Moved + summary.Failed, FOriginals.size()) << what;
    EXPECT_EQ(summary.Failed, failed.size()) << what;
  }

  // Runs with the switch armed by `arm`, checks, then a run without failures moves what is left
  // to the places a run without failures gives.
  std::set<std::string> RunAndCheck(const std::string& what, const std::function<void()>& arm) {
    Prepare();
    TMoveSummary summary;
    const auto failed = Run(arm, summary);
    FFaults.Clear();
    CheckWhole(what, failed, summary);

    TMoveSummary retry;
    EXPECT_TRUE(Run([] {}, retry).empty()) << what << ": retry failed";
    FFaults.Clear();
    for (const auto& [source, original] : FOriginals) {
      EXPECT_TRUE(ReadFileBytes(FFinalPlaces[source]) == original.first)
          << what << ": retry: " << FFinalPlaces[source];
    }
    EXPECT_TRUE(FilesUnder(SourceFolder()).empty()) << what << ": retry left files behind";
    return failed;
  }

  TTempFolder FSource;
  TTempFolder FRoot;
  std::vector<TListItem> FItems;
  std::map<std::string, std::pair<std::string, mode_t>> FOriginals;
  std::map<std::string, std::string> FTargets;
  std::map<std::string, std::string> FFinalPlaces;
  test::TFaultScope FFaults;
};

TEST_P(MoverFaults, FailingEachCallInTurnLosesNoFile) {
  const int calls = CountCalls(TOperation::Any);
  ASSERT_GT(calls, 8);
  RecordProperty("calls", calls);
  for (int errorNumber : {EIO, EACCES}) {
    for (int nth = 1; nth <= calls; ++nth) {
      RunAndCheck("call " + std::to_string(nth) + " of " + std::to_string(calls) + ", errno " +
                      std::to_string(errorNumber),
                  [&] { FFaults.FailNthCall(TOperation::Any, nth, errorNumber); });
    }
  }
}

// A child process runs the whole mover and is killed just before its nth platform call: every
// file is whole at its old place, its new place or both, never nowhere, and no other file is left
// (no copy under a temporary name, where the file system makes files without a name).
TEST_P(MoverFaults, KillAtEveryCallLosesNoFile) {
  const int calls = CountCalls(TOperation::Any);
  constexpr int kKilled = 77;
  for (int nth = 1; nth <= calls; ++nth) {
    Prepare();
    const TMovePlan plan = PlanMoves(FItems, Settings());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FFaults.RunOnNthCall(TOperation::Any, nth, [] { ::_exit(kKilled); });
      ArmDevice();
      PerformMoves(plan, {});
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kKilled) << "call " << nth << " was never made";
    auto files = FilesUnder(SourceFolder());
    if (std::filesystem::exists(Settings().Root)) files.merge(FilesUnder(Settings().Root));
    std::size_t expected = 0;
    for (const auto& [source, original] : FOriginals) {
      const std::string& target = FFinalPlaces[source];
      const bool atSource = files.count(source) > 0;
      const bool atTarget = files.count(target) > 0;
      EXPECT_TRUE(atSource || atTarget) << "killed before call " << nth << ": " << source;
      if (atSource) {
        EXPECT_TRUE(files[source] == original.first) << "call " << nth << ": " << source;
      }
      if (atTarget) {
        EXPECT_TRUE(files[target] == original.first) << "call " << nth << ": " << target;
      }
      expected += static_cast<std::size_t>(atSource) + static_cast<std::size_t>(atTarget);
    }
    EXPECT_EQ(files.size(), expected) << "killed before call " << nth << ": a stray file";
  }
}

// A child process performs the move with a journal and is killed just before its nth platform
// call: the journal holds no run and nothing has moved, or it holds the move, whose undo puts
// every file back at its old place: a copy between file systems that stood in both places when
// the kill came is taken away, and so is every folder the move made.
TEST_P(MoverFaults, KilledWithAJournalTheMoveIsUndoneOrNeverBegan) {
  TTempFolder state;
  const TJournal journal(state / "journal");
  Prepare();
  const TMovePlan counted = PlanMoves(FItems, Settings());
  FFaults.StartCounting();
  ArmDevice();
  PerformMoves(counted, {}, &journal);
  const int calls = platform::CallCount(TOperation::Any);
  FFaults.Clear();
  constexpr int kKilled = 77;
  for (int nth = 1; nth <= calls; ++nth) {
    SCOPED_TRACE("killed before call " + std::to_string(nth) + " of " + std::to_string(calls));
    std::filesystem::remove_all(state / "journal");
    Prepare();
    const TMovePlan plan = PlanMoves(FItems, Settings());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FFaults.RunOnNthCall(TOperation::Any, nth, [] { ::_exit(kKilled); });
      ArmDevice();
      PerformMoves(plan, {}, &journal);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kKilled);
    const std::vector<TJournalRun> runs = journal.Runs();
    if (!runs.empty()) {
      ASSERT_EQ(runs.size(), 1u);
      const TUndoResult undo = UndoRun(journal, runs.back());
      EXPECT_FALSE(undo.Refused);
      EXPECT_TRUE(undo.Errors.empty()) << testing::PrintToString(undo.Errors);
    }
    // No file, no duplicate, and no folder the run made is left under the root.
    if (std::filesystem::exists(Settings().Root)) {
      EXPECT_TRUE(std::filesystem::is_empty(Settings().Root)) << Settings().Root;
    }
    const auto files = FilesUnder(SourceFolder());
    EXPECT_EQ(files.size(), FOriginals.size());
    for (const auto& [source, original] : FOriginals) {
      const auto found = files.find(source);
      ASSERT_NE(found, files.end()) << source;
      EXPECT_TRUE(found->second == original.first) << source;
      EXPECT_EQ(ModeOf(source), original.second) << source;
    }
  }
}

// Only a move between file systems writes data, so only it can meet a full disk.
class MoverFullDisk : public MoverFaults {};

TEST_P(MoverFullDisk, FullDiskDuringTheMoveLosesNoFile) {
  for (TOperation operation : {TOperation::CopyData, TOperation::Write}) {
    const int calls = CountCalls(operation);
    RecordProperty(operation == TOperation::Write ? "writes" : "copies", calls);
    if (operation == TOperation::CopyData) {
      EXPECT_EQ(calls, static_cast<int>(FOriginals.size()));  // one copy per file
    }
    for (int nth = 1; nth <= calls; ++nth) {
      const auto failed = RunAndCheck("full disk from call " + std::to_string(nth),
                                      [&] { FFaults.FailFromNthCall(operation, nth, ENOSPC); });
      if (operation == TOperation::CopyData) {
        EXPECT_EQ(failed.size(), FOriginals.size() - static_cast<std::size_t>(nth - 1));
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MoverFaults,
                         testing::Values(TMoverCase{"SameDevice", false},
                                         TMoverCase{"CrossDevice", true}),
                         [](const auto& info) { return std::string(info.param.Name); });

INSTANTIATE_TEST_SUITE_P(Cases, MoverFullDisk, testing::Values(TMoverCase{"CrossDevice", true}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace sorrelwright
