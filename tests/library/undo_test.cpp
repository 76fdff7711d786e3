// Saves and moves recorded in the journal and undone: the old names and bytes come back exactly,
// and a file changed since, or an old name taken since, stops the undo before anything changes.
#include "library/undo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "fixtures.h"
#include "journal_saves.h"
#include "library/mover.h"
#include "library/save_track.h"
#include "platform/files.h"

namespace sorrelwright {
namespace {

using test::Audio;
using test::Frame23;
using test::Latin1Text;
using test::Tag;
using test::TTempFolder;

// Every file below the folder with its bytes, by path relative to it; folders end in "/".
std::map<std::string, std::string> Tree(const std::string& folder) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // The prefix is cut by length alone, so the folder must be passed with its closing slash:
    // "/m/" turns "/m/a.mp3" into "a.mp3", while "/m" would leave "/a.mp3". That is why callers
    // with a plain root pass root + "/".
    const std::string relative = entry.path().string().substr(folder.size());
    // Folders get an entry with no bytes, so one left behind empty still makes two trees differ.
    tree[entry.is_directory() ? relative + "/" : relative] =
        entry.is_directory() ? "" : test::ReadFileBytes(entry.path().string());
  }
  return tree;
}

// A file with metadata on both sides of the audio, so an undo has to bring back the bytes before
// it and after it. Each call gives the same bytes, which lets a test write one result and compare
// with another.
std::string RichFile() {
  // The literals hold zero bytes, so their lengths are given: 1 + 10 + 1 + 1 + 1 = 14 here. Built
  // from the pointer alone, the string would end at the first zero and be empty.
  const std::string picture = std::string("\0image/jpeg\0\x03\0", 14) + std::string(5000, 'j');
  const std::string ape =
      std::string("APETAGEX\xD0\x07\0\0\x20\0\0\0\0\0\0\0\0\0\0\0", 24) + std::string(8, '\0');
  test::TTrailerFields fields;
  fields.Title = "Old title";
  return Tag(3, Frame23("TIT2", Latin1Text("Old")) + Frame23("APIC", picture), 200) + Audio(40000) +
         ape + test::Trailer(fields);
}

// The journal lives in FState, apart from the music in FMusic, so a Tree of FMusic shows music
// files only and can be compared whole before and after an undo.
class UndoTest : public testing::Test {
 protected:
  TSaveResult Save(const std::string& path, bool rename) {
    return test::SaveRecorded(path, FJournal, rename);
  }
  // Reads the journal anew on each call and keeps the runs in FRuns, because the result is a
  // reference into it. The next call replaces them, so a test that needs a run for longer takes a
  // copy. At least one run must have been recorded.
  const TJournalRun& LastRun() {
    FRuns = FJournal.Runs();
    EXPECT_FALSE(FRuns.empty());
    return FRuns.back();
  }

  // Declared before FJournal, whose initialiser uses its path: members are initialised in the
  // order they stand here.
  TTempFolder FState;
  TTempFolder FMusic;
  TJournal FJournal{FState / "journal"};
  std::vector<TJournalRun> FRuns;
};

TEST_F(UndoTest, SaveThenUndoGivesBackTheFileAndItsNameExactly) {
  const std::string path = FMusic / "track07.mp3";
  const std::string original = RichFile();
  test::WriteFileBytes(path, original);
  ::chmod(path.c_str(), 0640);
  // The first pair is the access time, the second the modification time, and the second is checked
  // after the undo. Its odd nanoseconds would show a restore that keeps whole seconds only.
  const struct timespec old[2] = {{1000000000, 5}, {1000000000, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);

  const TSaveResult saved = Save(path, true);
  ASSERT_TRUE(saved.Saved) << saved.WriteError;
  ASSERT_EQ(saved.Path, FMusic / "Band - New.mp3");
  const std::string savedBytes = test::ReadFileBytes(saved.Path);
  ASSERT_EQ(LastRun().Kind, "save");

  const TUndoResult undone = UndoRun(FJournal, LastRun());
  ASSERT_TRUE(undone.Errors.empty()) << undone.Errors.front();
  // Comparing the whole tree also proves that "Band - New.mp3" is gone and that no working file
  // was left beside the old one.
  EXPECT_EQ(Tree(FMusic.Path()), (std::map<std::string, std::string>{{"track07.mp3", original}}));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(info.st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(info.st_mtim.tv_nsec, 123456789);

  // The undo is a run of its own: undoing it gives back the saved file.
  ASSERT_EQ(LastRun().Kind, "undo");
  // LastRun now gives the undo, not the save, so the same call goes the other way: back to the new
  // name with the bytes kept in savedBytes.
  const TUndoResult redone = UndoRun(FJournal, LastRun());
  ASSERT_TRUE(redone.Errors.empty()) << redone.Errors.front();
  EXPECT_EQ(Tree(FMusic.Path()),
            (std::map<std::string, std::string>{{"Band - New.mp3", savedBytes}}));
}

// The sample files written by other tools: saved (and renamed), then undone, byte for byte;
// then moved together and the move undone.
TEST_F(UndoTest, SamplesComeBackExactlyAfterASaveAndAMove) {
  // Name to bytes, the same shape as Tree gives for a flat folder, so the two are compared
  // directly.
  std::map<std::string, std::string> originals;
  for (const auto& entry : std::filesystem::directory_iterator(test::TestDataPath(""))) {
    if (entry.path().extension() != ".mp3") continue;
    const std::string name = entry.path().filename().string();
    originals[name] = test::ReadFileBytes(entry.path().string());
    test::WriteFileBytes(FMusic / name, originals[name]);
  }
  // Without enough samples the loops below would pass having checked little or nothing.
  ASSERT_GE(originals.size(), 10u);
  // Each save is undone before the next one starts. So LastRun is the save of this file, and no
  // more than one file has its new name at a time.
  for (const auto& [name, bytes] : originals) {
    const TSaveResult saved = Save(FMusic / name, true);
    ASSERT_TRUE(saved.Saved) << name << ": " << saved.WriteError;
    const TUndoResult undone = UndoRun(FJournal, LastRun());
    ASSERT_TRUE(undone.Errors.empty()) << name << ": " << undone.Errors.front();
  }
  EXPECT_EQ(Tree(FMusic.Path()), originals);

  const std::string root = FState / "sorted";
  ASSERT_EQ(::mkdir(root.c_str(), 0755), 0);
  std::vector<TListItem> items;
  for (const auto& [name, bytes] : originals) {
    items.push_back({.FileName = FMusic / name,
                     .Artist = name.substr(0, 3),
                     .Title = name,
                     .Album = "A",
                     .Genre = "",
                     .Track = ""});
  }
  const TMovePlan plan =
      PlanMoves(items, {.Root = root, .Layout = TMoveLayout::ArtistAlbum, .MinFilesInFolder = 1});
  ASSERT_EQ(PerformMoves(plan, {}, &FJournal).Moved, originals.size());
  const TUndoResult undone = UndoRun(FJournal, LastRun());
  ASSERT_TRUE(undone.Errors.empty()) << undone.Errors.front();
  // The move emptied FMusic and took the folder itself away, so the undo has to make it again
  // before the files can return.
  EXPECT_EQ(Tree(FMusic.Path()), originals);
  // Folders count in a Tree, so an empty one means that the artist and album folders are gone too,
  // not just the files.
  EXPECT_TRUE(Tree(root + "/").empty());
}

TEST_F(UndoTest, AnAlbumSharingOneCoverStoresItOnce) {
  for (int i = 0; i < 3; ++i) {
    const std::string path = FMusic / ("t" + std::to_string(i) + ".mp3");
    test::WriteFileBytes(path, Tag(3, Frame23("TIT2", Latin1Text("T" + std::to_string(i))) +
                                          Frame23("APIC", std::string("\0image/png\0\x03\0", 13) +
                                                              std::string(20000, 'c'))) +
                                   Audio(100));
    ASSERT_TRUE(Save(path, false).Saved);
  }
  std::int64_t stored = 0;
  for (const TJournalRun& run : FJournal.Runs()) stored += run.BlobBytes;
  // Three separate copies of the cover would take at least 3 * 20000 = 60000 bytes. The limit
  // leaves room for one copy and 5000 bytes for all the rest.
  EXPECT_LT(stored, 25000);
}

TEST_F(UndoTest, AChangedFileOrATakenNameStopsTheUndoBeforeAnythingChanges) {
  const std::string path = FMusic / "a.mp3";
  test::WriteFileBytes(path, RichFile());
  const TSaveResult saved = Save(path, true);
  ASSERT_TRUE(saved.Saved);
  // A copy, since the same run is undone twice below.
  const TJournalRun run = LastRun();

  // The save renamed a.mp3, so its old name is free; this puts another file there, which an undo
  // would have to overwrite.
  test::WriteFileBytes(path, "someone else's file");
  auto before = Tree(FMusic.Path());
  TUndoResult result = UndoRun(FJournal, run);
  EXPECT_TRUE(result.Refused);
  EXPECT_NE(result.Errors.front().find("is taken"), std::string::npos) << result.Errors.front();
  EXPECT_EQ(Tree(FMusic.Path()), before);
  // With the old name free again, only the changed content can stop the second attempt.
  ASSERT_TRUE(platform::RemoveFile(path) == std::error_code());

  std::string changed = test::ReadFileBytes(saved.Path);
  // One bit of the last byte is flipped, so the size stays as it was and a comparison of sizes
  // alone would miss the change.
  changed.back() ^= 1;
  test::WriteFileBytes(saved.Path, changed);
  before = Tree(FMusic.Path());
  result = UndoRun(FJournal, run);
  EXPECT_TRUE(result.Refused);
  EXPECT_NE(result.Errors.front().find("has changed since"), std::string::npos);
  EXPECT_EQ(Tree(FMusic.Path()), before);
  EXPECT_EQ(FJournal.Runs().size(), 1u);  // a refused undo records nothing
}

TEST_F(UndoTest, PlanSaysWhatWouldBeDoneAndChangesNothing) {
  const std::string path = FMusic / "a.mp3";
  test::WriteFileBytes(path, RichFile());
  ASSERT_TRUE(Save(path, true).Saved);
  const auto before = Tree(FMusic.Path());
  const TUndoResult plan = PlanUndo(FJournal, LastRun());
  EXPECT_FALSE(plan.Refused);
  ASSERT_EQ(plan.Steps.size(), 1u);
  // The sentence names the file as it is now first and the name it would get second. The command
  // line prints the same sentence for a dry run.
  EXPECT_EQ(plan.Steps[0],
            "restore the old tag of '" + (FMusic / "Band - New.mp3") + "' as '" + path + "'");
  EXPECT_EQ(Tree(FMusic.Path()), before);
}

// A move into a root on the same file system and on another one, undone: the old tree comes
// back byte for byte and the folders the move made are gone.
class UndoMoveTest : public UndoTest, public testing::WithParamInterface<bool> {};

// The parameter says whether the root lies on another file system, where a rename cannot carry a
// file across and its data has to be copied.
TEST_P(UndoMoveTest, MoveThenUndoGivesBackTheOldTree) {
  std::string root = FState / "sorted";
  std::unique_ptr<TTempFolder> memory;
  if (GetParam()) {
    struct stat shm {
    }, tmp{};
    // The second case needs /dev/shm to exist, to be writable and to be a different device from
    // the music folder. On the same device it would only repeat the first case.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(FMusic.Path().c_str(), &tmp) != 0 ||
        shm.st_dev == tmp.st_dev || ::access("/dev/shm", W_OK) != 0) {
      GTEST_SKIP() << "no second writable file system at /dev/shm";
    }
    // mkdtemp writes the chosen name over the X characters, so this must be an array that can be
    // changed, not a pointer to a literal.
    char pattern[] = "/dev/shm/sw-undo-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
  }
  // In shared memory mkdtemp has made the root already, so an existing folder is accepted; in the
  // other case it is made here.
  ASSERT_EQ(::mkdir(root.c_str(), 0755) == 0 || errno == EEXIST, true);
  std::vector<TListItem> items;
  for (const char* name : {"one.mp3", "two.mp3", "three.mp3"}) {
    // The name at the end makes the three files differ, so contents swapped between names would
    // show.
    test::WriteFileBytes(FMusic / name, RichFile() + name);
    items.push_back({.FileName = FMusic / name,
                     .Artist = "Kestrel",
                     .Title = name,
                     .Album = "Tides",
                     .Genre = "",
                     .Track = ""});
  }
  // A file outside the plan keeps the music folder from being emptied and taken away. It is the
  // one entry left in the tree after the move.
  test::WriteFileBytes(FMusic / "notes.txt", "stays");
  const auto before = Tree(FMusic.Path());
  const TMovePlan plan =
      PlanMoves(items, {.Root = root, .Layout = TMoveLayout::ArtistAlbum, .MinFilesInFolder = 1});
  ASSERT_EQ(PerformMoves(plan, {}, &FJournal).Moved, 3u);
  EXPECT_EQ(Tree(FMusic.Path()).size(), 1u);
  ASSERT_EQ(LastRun().Kind, "move");
  ASSERT_EQ(LastRun().Entries.size(), 3u);

  const TUndoResult undone = UndoRun(FJournal, LastRun());
  ASSERT_TRUE(undone.Errors.empty()) << undone.Errors.front();
  EXPECT_EQ(Tree(FMusic.Path()), before);
  EXPECT_TRUE(Tree(root + "/").empty());  // Kestrel/Tides made by the move are gone
  // This root is not inside one of the fixture's temporary folders, so it is removed by hand.
  if (GetParam()) std::filesystem::remove_all(root);
}

TEST_F(UndoTest, AMovedFileThatChangedStopsTheUndoOfTheMove) {
  const std::string root = FState / "sorted";
  ASSERT_EQ(::mkdir(root.c_str(), 0755), 0);
  std::vector<TListItem> items;
  for (const char* name : {"one.mp3", "two.mp3"}) {
    test::WriteFileBytes(FMusic / name, RichFile());
    items.push_back({.FileName = FMusic / name,
                     .Artist = "Kestrel",
                     .Title = name,
                     .Album = "Tides",
                     .Genre = "",
                     .Track = ""});
  }
  const TMovePlan plan =
      PlanMoves(items, {.Root = root, .Layout = TMoveLayout::ArtistAlbum, .MinFilesInFolder = 1});
  ASSERT_EQ(PerformMoves(plan, {}, &FJournal).Moved, 2u);
  const std::string moved = root + "/Kestrel/Tides/two.mp3";
  // Only one of the two moved files changes. The undo of a run is all or nothing, so the untouched
  // one.mp3 must stay in the sorted folder as well.
  test::WriteFileBytes(moved, RichFile() + "appended");
  // The sorted root is compared here because the music folder no longer exists, and iterating over
  // a missing folder throws.
  const auto before = Tree(root + "/");
  const TUndoResult result = UndoRun(FJournal, LastRun());
  EXPECT_TRUE(result.Refused);
  EXPECT_EQ(Tree(root + "/"), before);
  EXPECT_FALSE(std::filesystem::exists(FMusic.Path()));  // emptied by the move, and taken away
}

INSTANTIATE_TEST_SUITE_P(FileSystems, UndoMoveTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("Between") : std::string("Within");
                         });

TEST(CliUndo, ListsAndUndoesTheLatestRun) {
  TTempFolder folder, state;
  const char* saved = std::getenv("XDG_STATE_HOME");
  // Copied before setenv runs, since changing the environment may invalidate the pointer that
  // getenv gave.
  const std::string savedState = saved ? saved : "";
  ::setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
  test::WriteFileBytes(folder / "a.mp3", RichFile());
  const std::string original = RichFile();
  // With nothing recorded yet, listing succeeds and prints nothing.
  test::TRunResult run = test::RunCli({"undo", "--list"}, folder);
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Out, "");
  run = test::RunCli({"save", "a.mp3", "--artist", "K", "--title", "T"}, folder);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  run = test::RunCli({"undo", "--list"}, folder);
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_NE(run.Out.find("1  "), std::string::npos);
  EXPECT_NE(run.Out.find("save of 1 file: " + (folder / "a.mp3")), std::string::npos) << run.Out;
  run = test::RunCli({"undo", "--dry-run"}, folder);
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Out, "restore the old tag of '" + (folder / "K - 00 - T.mp3") + "' as '" +
                         (folder / "a.mp3") + "'\n");
  // The dry run has printed its plan, and the saved file must still have its new name.
  EXPECT_TRUE(platform::FileExists(folder / "K - 00 - T.mp3"));
  run = test::RunCli({"undo"}, folder);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(test::ReadFileBytes(folder / "a.mp3"), original);
  EXPECT_FALSE(platform::FileExists(folder / "K - 00 - T.mp3"));
  // The exit codes tell two mistakes apart: an argument that is not a number gives 2, a number
  // with nothing recorded under it gives 1.
  run = test::RunCli({"undo", "x"}, folder);
  EXPECT_EQ(run.ExitCode, 2);
  run = test::RunCli({"undo", "999"}, folder);
  EXPECT_EQ(run.ExitCode, 1);
  ::setenv("XDG_STATE_HOME", savedState.c_str(), 1);
}

}  // namespace
}  // namespace sorrelwright
