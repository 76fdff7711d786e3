// The journal under damage, races and interruption: a damaged record hides nothing after it, a
// damaged or missing blob stops an undo before it changes anything, a file is checked under the
// lock a save takes, a run that stopped half-way is undone as far as it went, and an undo acts
// only on what a run of this program could have done.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>

#include "fault_scope.h"
#include "fixtures.h"
#include "journal_saves.h"
#include "library/journal.h"
#include "library/journal_text.h"
#include "library/save_track.h"
#include "library/undo.h"
#include "platform/files.h"
#include "platform/new_file.h"
#include "platform/paths.h"
#include "rewrite_checks.h"

namespace sorrelwright {
namespace {

using test::TTempFolder;

TJournalRun MoveRun(const std::string& name) {
  TJournalRun run;
  run.Time = 1800000000;
  run.Kind = "move";
  run.Root = "/sorted";
  TJournalEntry entry;
  entry.FromPath = "/m/" + name;
  entry.ToPath = "/sorted/" + name;
  entry.After.Size = 3;
  run.Entries.push_back(entry);
  return run;
}

std::string TaggedSong() {
  return test::Tag(3, test::Frame23("TIT2", test::Latin1Text("Old")), 100) + test::Audio(20000);
}

// A damaged stretch anywhere is skipped and said; the records after it stay, and an append after
// it reads back.
TEST(JournalDamage, ADamagedRecordIsSkippedAndSaidAndTheRestStays) {
  struct TCase {
    const char* Name;
    std::string (*Damage)(const std::string& whole, std::size_t second);
    std::size_t RunsBeforeAppend;
  };
  const TCase cases[] = {
      {"a garbage line between records",
       [](const std::string& w, std::size_t s) {
         return w.substr(0, s) + "garbage\n" + w.substr(s);
       },
       3},
      {"a flipped byte in the second record",
       [](const std::string& w, std::size_t s) {
         std::string d = w;
         d[s + 30] ^= 0x20;
         return d;
       },
       2},
      {"4096 zero bytes at the end",
       [](const std::string& w, std::size_t) { return w + std::string(4096, '\0'); }, 3},
      {"a record cut short at the end",
       [](const std::string& w, std::size_t) { return w + "SWJ1 500 0123456789abcdef\nrun 1"; }, 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolder folder;
    const TJournal journal(folder / "state");
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
      ASSERT_FALSE(journal.Append(MoveRun(name)));
    const std::string path = folder / "state/journal";
    const std::string whole = test::ReadFileBytes(path);
    const std::size_t second = whole.find("SWJ1", 1);
    test::WriteFileBytes(path, c.Damage(whole, second));
    TJournalContents contents = journal.Read();
    ASSERT_EQ(contents.Runs.size(), c.RunsBeforeAppend);
    EXPECT_EQ(contents.Runs.back().Entries[0].FromPath, "/m/c.mp3");
    ASSERT_EQ(contents.Damage.size(), 1u);
    EXPECT_GT(contents.Damage[0].Bytes, 0);
    EXPECT_GE(contents.Damage[0].Offset, static_cast<std::int64_t>(second));

    ASSERT_FALSE(journal.Append(MoveRun("d.mp3")));
    contents = journal.Read();
    ASSERT_EQ(contents.Runs.size(), c.RunsBeforeAppend + 1);
    EXPECT_EQ(contents.Runs.back().Entries[0].FromPath, "/m/d.mp3");
  }
}

TEST(JournalDamage, ListSaysWhereTheJournalIsDamaged) {
  TTempFolder state;
  const std::string journalFolder = state / "sorrelwright";
  const TJournal journal(journalFolder);
  ASSERT_FALSE(journal.Append(MoveRun("a.mp3")));
  const std::string before = test::ReadFileBytes(journalFolder + "/journal");
  test::WriteFileBytes(journalFolder + "/journal", before + "garbage!\n");
  ASSERT_FALSE(journal.Append(MoveRun("b.mp3")));
  const std::string savedState = std::getenv("XDG_STATE_HOME");
  ::setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
  const test::TRunResult listed = test::RunCli({"undo", "--list"});
  ::setenv("XDG_STATE_HOME", savedState.c_str(), 1);
  EXPECT_EQ(listed.ExitCode, 0);
  EXPECT_NE(listed.Out.find("/m/b.mp3"), std::string::npos) << listed.Out;
  EXPECT_NE(listed.Err.find("damaged at byte " + std::to_string(before.size()) + ": 9 bytes"),
            std::string::npos)
      << listed.Err;
}

// `undo N` takes the N-th latest run, and that one alone.
TEST(JournalCli, UndoNTakesTheNthLatestRun) {
  TTempFolder folder, state;
  const std::string savedState = std::getenv("XDG_STATE_HOME");
  ::setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
  const std::string original = TaggedSong();
  for (const char* name : {"a", "b", "c"}) {
    test::WriteFileBytes(folder / (std::string(name) + ".mp3"), original);
    const test::TRunResult run = test::RunCli(
        {"save", std::string(name) + ".mp3", "--artist", name, "--title", "T", "--no-rename"},
        folder);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
  }
  const std::string savedB = test::ReadFileBytes(folder / "b.mp3");
  const test::TRunResult undone = test::RunCli({"undo", "2"}, folder);
  ::setenv("XDG_STATE_HOME", savedState.c_str(), 1);
  EXPECT_EQ(undone.ExitCode, 0) << undone.Err;
  EXPECT_NE(undone.Out.find(folder / "b.mp3"), std::string::npos) << undone.Out;
  EXPECT_TRUE(test::ReadFileBytes(folder / "b.mp3") == original);
  EXPECT_FALSE(test::ReadFileBytes(folder / "a.mp3") == original);
  EXPECT_FALSE(test::ReadFileBytes(folder / "c.mp3") == original);
  EXPECT_FALSE(savedB == original);
}

// A journal written before runs had ids and a record of what they did: read, and undone.
TEST(JournalDamage, AJournalOfTheEarlierFormatReadsAndIsUndone) {
  const std::string fixture = test::TestDataPath("journal_before");
  TTempFolder state;
  const TJournal journal(state / "journal");
  std::filesystem::create_directories(state / "journal");
  std::filesystem::copy(fixture + "/blobs", state / "journal/blobs",
                        std::filesystem::copy_options::recursive);
  const std::string text = test::ReadFileBytes(fixture + "/journal");
  const std::vector<TJournalRun> runs = journal::ParseJournal(text).Contents.Runs;
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_TRUE(runs[0].Done && runs[1].Done);
  EXPECT_EQ(runs[0].Kind, "save");
  EXPECT_EQ(runs[1].Entries.size(), 2u);
  std::string bytes;
  EXPECT_FALSE(journal.LoadBlob(runs[0].Entries[0].HeadBlob, bytes));

  // The save, its paths moved into a folder of this test: the same payload, framed again.
  TTempFolder music;
  std::string payload = EncodeRun(runs[0]);
  const std::string musicFolder = std::filesystem::path(music / "x").parent_path().string();
  for (std::size_t at; (at = payload.find("/tmp/swj-fixture/music")) != std::string::npos;)
    payload.replace(at, 22, musicFolder);
  test::WriteFileBytes(state / "journal/journal", journal::Record(payload));
  const TJournalEntry& save = runs[0].Entries[0];
  const std::string saved = music / "Band - 01 - Song.mp3";
  test::WriteFileBytes(saved, test::ReadFileBytes(fixture + "/saved.mp3"));
  const struct timespec times[2] = {{0, UTIME_OMIT},
                                    {static_cast<time_t>(save.After.ModifiedNs / 1000000000),
                                     static_cast<long>(save.After.ModifiedNs % 1000000000)}};
  ASSERT_EQ(::utimensat(AT_FDCWD, saved.c_str(), times, 0), 0);
  const TUndoResult undone = UndoRun(journal, journal.Runs().at(0));
  EXPECT_TRUE(undone.Errors.empty()) << testing::PrintToString(undone.Errors);
  EXPECT_TRUE(test::ReadFileBytes(music / "one song.mp3") ==
              test::ReadFileBytes(test::TestDataPath("v23_latin1_id3v2cli_v1v2.mp3")));
}

class JournalUndoTest : public testing::Test {
 protected:
  TSaveResult Save(const std::string& path) { return test::SaveRecorded(path, FJournal); }
  TJournalRun LastRun() {
    const std::vector<TJournalRun> runs = FJournal.Runs();
    EXPECT_FALSE(runs.empty());
    return runs.empty() ? TJournalRun() : runs.back();
  }
  // The journal without its last record: as a kill before it was written leaves it.
  void DropLastRecord() {
    const std::string path = FState / "journal/journal";
    const std::string text = test::ReadFileBytes(path);
    test::WriteFileBytes(path, text.substr(0, text.rfind("SWJ1")));
  }

  TTempFolder FState;
  TTempFolder FMusic;
  TJournal FJournal{FState / "journal"};
};

TEST_F(JournalUndoTest, ADamagedOrMissingBlobStopsTheUndoAndNamesTheJournal) {
  for (const bool missing : {false, true}) {
    const std::string song = FMusic / "song.mp3";
    test::WriteFileBytes(song, TaggedSong());
    const TSaveResult saved = Save(song);
    ASSERT_TRUE(saved.Saved);
    const TJournalRun run = LastRun();
    const std::string blob = FState / ("journal/blobs/" + run.Entries[0].HeadBlob);
    if (missing) {
      ASSERT_EQ(::unlink(blob.c_str()), 0);
    } else {
      std::string bytes = test::ReadFileBytes(blob);
      bytes[3] ^= 1;
      test::WriteFileBytes(blob, bytes);
    }
    const std::string after = test::ReadFileBytes(saved.Path);
    const TUndoResult result = UndoRun(FJournal, run);
    EXPECT_TRUE(result.Refused);
    ASSERT_FALSE(result.Errors.empty());
    EXPECT_NE(result.Errors[0].find(missing ? "missing" : "damaged"), std::string::npos);
    EXPECT_NE(result.Errors[0].find(blob), std::string::npos) << result.Errors[0];
    EXPECT_EQ(test::ReadFileBytes(saved.Path), after);
    std::filesystem::remove(saved.Path);
  }
}

// A save that changes the file after the undo looked and before it locked the file: the undo
// compares under the lock, and refuses.
TEST_F(JournalUndoTest, TheFileIsComparedUnderTheLock) {
  const std::string song = FMusic / "song.mp3";
  test::WriteFileBytes(song, TaggedSong());
  const TSaveResult saved = Save(song);
  ASSERT_TRUE(saved.Saved);
  const TJournalRun run = LastRun();
  const std::string changed = test::ReadFileBytes(saved.Path) + "more audio";
  test::TFaultScope faults;
  faults.RunOnNthCall(platform::TOperation::Lock, 1,
                      [&] { test::WriteFileBytes(saved.Path, changed); });
  const TUndoResult result = UndoRun(FJournal, run);
  faults.Clear();
  EXPECT_FALSE(result.Errors.empty());
  EXPECT_EQ(test::ReadFileBytes(saved.Path), changed);
}

TEST_F(JournalUndoTest, ASaveOfAFileAnUndoHoldsNamesTheUndo) {
  const std::string song = FMusic / "song.mp3";
  test::WriteFileBytes(song, TaggedSong());
  platform::TFile held;
  ASSERT_FALSE(platform::OpenExclusive(song, held));
  const platform::TFile undoing = FJournal.MarkUndoRunning();
  const TSaveResult result = Save(song);
  EXPECT_FALSE(result.Saved);
  EXPECT_NE(result.WriteError.find("an undo in progress holds the file"), std::string::npos)
      << result.WriteError;
}

// The record says the name the file got, also when a name taken at the last moment numbered it.
TEST_F(JournalUndoTest, TheRecordSaysTheNameTheFileGot) {
  const std::string song = FMusic / "song.mp3";
  const std::string original = TaggedSong();
  test::WriteFileBytes(song, original);
  test::TFaultScope faults;
  faults.RunOnNthCall(platform::TOperation::Rename, 2,
                      [&] { test::WriteFileBytes(FMusic / "Band - New.mp3", "another's"); });
  const TSaveResult saved = Save(song);
  faults.Clear();
  ASSERT_EQ(saved.Path, FMusic / "Band - New (1).mp3");
  const TJournalRun run = LastRun();
  EXPECT_TRUE(run.Done);
  EXPECT_EQ(run.Entries[0].ToPath, saved.Path);
  const TUndoResult result = UndoRun(FJournal, run);
  EXPECT_TRUE(result.Errors.empty()) << testing::PrintToString(result.Errors);
  EXPECT_EQ(test::ReadFileBytes(song), original);
  EXPECT_EQ(test::ReadFileBytes(FMusic / "Band - New.mp3"), "another's");
}

// A save that stopped before it recorded what it did is shown as interrupted and undone as far as
// it went: the numbered name it got is found, and a save that never changed the file is no error.
TEST_F(JournalUndoTest, AnInterruptedSaveIsUndoneAsFarAsItWent) {
  const std::string song = FMusic / "song.mp3";
  const std::string original = TaggedSong();
  test::WriteFileBytes(song, original);
  const TSaveResult saved = Save(song);
  ASSERT_TRUE(saved.Saved);
  DropLastRecord();
  ASSERT_EQ(::rename(saved.Path.c_str(), (FMusic / "Band - New (1).mp3").c_str()), 0);
  TJournalRun run = LastRun();
  EXPECT_FALSE(run.Done);
  EXPECT_NE(DescribeRun(run).find("(interrupted)"), std::string::npos);
  TUndoResult result = UndoRun(FJournal, run);
  EXPECT_TRUE(result.Errors.empty()) << testing::PrintToString(result.Errors);
  EXPECT_EQ(test::ReadFileBytes(song), original);

  // Killed before the new file took the old one's place: nothing to undo, nothing refused.
  ASSERT_TRUE(Save(song).Saved);
  run = LastRun();
  DropLastRecord();
  run = LastRun();
  test::WriteFileBytes(song, original);
  std::filesystem::remove(FMusic / "Band - New.mp3");
  const struct timespec times[2] = {
      {0, UTIME_OMIT},
      {static_cast<time_t>(run.Entries[0].Before.ModifiedNs / 1000000000),
       static_cast<long>(run.Entries[0].Before.ModifiedNs % 1000000000)}};
  ASSERT_EQ(::utimensat(AT_FDCWD, song.c_str(), times, 0), 0);
  result = UndoRun(FJournal, run);
  EXPECT_TRUE(result.Errors.empty()) << testing::PrintToString(result.Errors);
  ASSERT_EQ(result.Steps.size(), 1u);
  EXPECT_NE(result.Steps[0].find("stopped before"), std::string::npos);
  EXPECT_EQ(test::ReadFileBytes(song), original);
}

// An undo of a save killed before each of its calls in turn: the next undo of the newest step,
// as the command line takes it, finishes it, or undoes the save when the undo had not begun
// (killed after it recorded itself done, there is nothing to finish).
// Either way the file is the original, byte for byte, under its old name, and nothing else is
// left in the folder.
TEST_F(JournalUndoTest, AnUndoKilledAtEachCallIsFinishedByTheNextUndo) {
  const std::string song = FMusic / "song.mp3";
  const std::string original = TaggedSong();
  const auto saveAfresh = [&] {
    std::filesystem::remove_all(FState / "journal");
    for (const auto& entry : std::filesystem::directory_iterator(FMusic.Path()))
      std::filesystem::remove(entry.path());
    test::WriteFileBytes(song, original);
    return Save(song).Saved;
  };
  ASSERT_TRUE(saveAfresh());
  test::TFaultScope faults;
  faults.StartCounting();
  ASSERT_TRUE(UndoRun(FJournal, LastRun()).Errors.empty());
  const int calls = platform::CallCount(platform::TOperation::Any);
  faults.Clear();
  for (int nth = 1; nth <= calls; ++nth) {
    SCOPED_TRACE("killed before call " + std::to_string(nth) + " of " + std::to_string(calls));
    ASSERT_TRUE(saveAfresh());
    const TJournalRun save = LastRun();
    if (!test::RunKilledAtCall(nth, [&] { UndoRun(FJournal, save); })) continue;
    const std::vector<TJournalRun> runs = FJournal.Runs();
    // Killed after the undo recorded that it was done: there is nothing to finish.
    if (runs.back().Kind != "undo" || !runs.back().Done) {
      const std::vector<TUndoStep> steps = UndoSteps(runs);
      ASSERT_FALSE(steps.empty());
      const TUndoResult undone = UndoStep(FJournal, steps.front());
      EXPECT_TRUE(undone.Errors.empty()) << testing::PrintToString(undone.Errors);
    }
    // The history reads as one undo of the save, whole.
    const std::vector<TJournalRun> now = FJournal.Runs();
    const std::vector<TUndoStep> after = UndoSteps(now);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front().Runs.front()->Kind, "undo");
    EXPECT_EQ(DescribeStep(after.front()).find("interrupted"), std::string::npos);
    const std::map<std::string, std::string> left = test::EntriesIn(FMusic.Path());
    std::vector<std::string> names;
    for (const auto& entry : left) names.push_back(entry.first);
    EXPECT_EQ(names, std::vector<std::string>{"song.mp3"});
    EXPECT_TRUE(left.contains("song.mp3") && left.at("song.mp3") == original);
  }
}

// What a kill left in the folder, a hidden file whose process is gone, goes with the next save.
TEST_F(JournalUndoTest, ASaveRemovesWhatAKillLeftInItsFolder) {
  const std::string song = FMusic / "song.mp3";
  test::WriteFileBytes(song, TaggedSong());
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    test::WriteFileBytes(FMusic / platform::NewHiddenName(), "left by a kill");
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_EQ(std::distance(std::filesystem::directory_iterator(FMusic.Path()), {}), 2);
  const TSaveResult saved = Save(song);
  ASSERT_TRUE(saved.Saved);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FMusic.Path()), {}), 1);
  EXPECT_TRUE(platform::FileExists(saved.Path));
}

// Another program swaps the folder while the new file is written: the save is refused, the file
// now at the path and the old one in the folder moved away stay as they are, and nothing is left.
TEST_F(JournalUndoTest, AFolderSwappedDuringASaveIsRefused) {
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed);
    TTempFolder parent;
    const std::string folder = parent / "music";
    const std::string away = parent / "away";
    std::filesystem::create_directory(folder);
    const std::string original = TaggedSong();
    test::WriteFileBytes(folder + "/song.mp3", original);
    test::TFaultScope faults;
    if (!unnamed) faults.FailCallsOnPaths(platform::TOperation::CreateUnnamed, "/", EOPNOTSUPP);
    faults.RunOnNthCall(platform::TOperation::Write, 1, [&] {
      std::filesystem::rename(folder, away);
      std::filesystem::create_directory(folder);
      test::WriteFileBytes(folder + "/song.mp3", "another program's");
    });
    TSaveRequest request;
    request.Path = folder + "/song.mp3";
    request.Rename = false;
    request.Fields.Title = "New";
    TMP3File track;
    const TSaveResult result = SaveTrack(request, track);
    faults.Clear();
    EXPECT_FALSE(result.Saved);
    EXPECT_EQ(test::ReadFileBytes(folder + "/song.mp3"), "another program's");
    EXPECT_TRUE(test::ReadFileBytes(away + "/song.mp3") == original);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(away), {}), 1);
  }
}

// Journal failures name the journal, say nothing changed and how to save without undo.
TEST_F(JournalUndoTest, AJournalThatCannotRecordIsNamedAndNothingChanges) {
  const std::string song = FMusic / "song.mp3";
  const std::string original = TaggedSong();
  for (const int error : {ENOSPC, EROFS, EACCES}) {
    test::WriteFileBytes(song, original);
    test::TFaultScope faults;
    faults.FailCallsOnPaths(platform::TOperation::Open, FState / "journal", error);
    const TSaveResult result = Save(song);
    faults.Clear();
    EXPECT_FALSE(result.Saved);
    EXPECT_NE(result.WriteError.find("cannot record the save for undo in '" + FJournal.Folder()),
              std::string::npos)
        << result.WriteError;
    EXPECT_NE(result.WriteError.find("nothing was changed"), std::string::npos);
    EXPECT_NE(result.WriteError.find("SORRELWRIGHT_JOURNAL=off"), std::string::npos);
    EXPECT_EQ(result.WriteError.find("'" + song + "'"), std::string::npos) << result.WriteError;
    EXPECT_EQ(test::ReadFileBytes(song), original);
  }
}

TEST(JournalMissing, WithoutHomeOrStateFolderASaveRefusesAndSaysHowToGoOn) {
  TTempFolder music;
  const std::string song = music / "song.mp3";
  test::WriteFileBytes(song, TaggedSong());
  const std::string state = std::getenv("XDG_STATE_HOME");
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "/";
  ::unsetenv("XDG_STATE_HOME");
  ::unsetenv("HOME");
  const TJournal journal = TJournal::ForUser();
  EXPECT_TRUE(journal.Missing());
  TSaveRequest request;
  request.Path = song;
  request.Journal = &journal;
  request.Fields.Title = "New";
  TMP3File track;
  const TSaveResult result = SaveTrack(request, track);
  const test::TRunResult undo = test::RunCli({"undo", "--list"});
  ::setenv("XDG_STATE_HOME", state.c_str(), 1);
  ::setenv("HOME", home.c_str(), 1);
  EXPECT_FALSE(result.Saved);
  EXPECT_NE(result.WriteError.find("neither XDG_STATE_HOME nor HOME"), std::string::npos);
  EXPECT_NE(result.WriteError.find("SORRELWRIGHT_JOURNAL=off"), std::string::npos);
  EXPECT_EQ(test::ReadFileBytes(song), TaggedSong());
  EXPECT_EQ(undo.ExitCode, 1);
  EXPECT_NE(undo.Err.find("neither XDG_STATE_HOME nor HOME"), std::string::npos) << undo.Err;
}

// A record no run of this program makes: a file that is no MP3, or one outside the move's root.
// The undo refuses, moves nothing and removes no folder.
TEST(JournalBounds, AnUndoActsOnlyWhereItsRunActed) {
  TTempFolder folder;
  const TJournal journal(folder / "state");
  const std::string outside = folder / "outside";
  const std::string sorted = folder / "sorted";
  std::filesystem::create_directories(outside);
  std::filesystem::create_directories(sorted + "/Band");
  struct TCase {
    const char* Name;
    std::string From, To;
  };
  const TCase cases[] = {
      {"not an MP3", folder / "old/notes.txt", outside + "/notes.txt"},
      {"outside the root", folder / "old/song.mp3", outside + "/song.mp3"},
      {"a climb out of the root", folder / "old/song.mp3", sorted + "/../outside/song.mp3"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    test::WriteFileBytes(outside + "/" + platform::FileNamePart(c.To), "abc");
    platform::TFileStatus status;
    ASSERT_FALSE(platform::StatusOf(c.To, status));
    TJournalRun run;
    run.Kind = "move";
    run.Root = sorted;
    run.Id = "0123";
    run.MadeFolders = {outside};
    TJournalEntry entry;
    entry.FromPath = c.From;
    entry.ToPath = c.To;
    entry.After = MoveFingerprintOf(status);
    run.Entries.push_back(entry);
    const TUndoResult result = UndoRun(journal, run);
    EXPECT_TRUE(result.Refused);
    EXPECT_TRUE(platform::FileExists(c.To));
    EXPECT_FALSE(std::filesystem::exists(c.From));
    std::filesystem::remove(c.To);
    EXPECT_TRUE(std::filesystem::is_directory(outside));
  }
}

// A trim never removes a blob that a run in flight has stored and not yet named, nor any blob of
// a run it keeps.
TEST(JournalTrim, ATrimKeepsTheBlobsOfRunsInFlightAndOfEveryKeptRun) {
  TTempFolder folder;
  const TJournal saving(folder / "state", 4000);
  const TJournal other(folder / "state", 4000);
  TJournalRun run = MoveRun("flight.mp3");
  run.Entries[0].Action = TJournalAction::Rewrite;
  run.Entries[0].ToPath = "/m/flight.mp3";
  ASSERT_FALSE(
      saving.StoreBlob(std::string(1500, 'f'), {}, run.Entries[0].HeadBlob, run.BlobBytes));
  for (int i = 0; i < 6; ++i) {
    TJournalRun filler = MoveRun(std::to_string(i) + ".mp3");
    filler.Entries[0].Action = TJournalAction::Rewrite;
    filler.Entries[0].ToPath = filler.Entries[0].FromPath;
    ASSERT_FALSE(other.StoreBlob(std::string(1000, static_cast<char>('a' + i)), {},
                                 filler.Entries[0].HeadBlob, filler.BlobBytes));
    ASSERT_FALSE(other.Append(filler));
    other.TrimPastLimit();
  }
  ASSERT_LT(other.Runs().size(), 6u);  // trimmed meanwhile
  ASSERT_FALSE(saving.Append(run));
  saving.TrimPastLimit();
  std::string bytes;
  for (const TJournalRun& kept : saving.Runs()) {
    EXPECT_FALSE(saving.LoadBlob(kept.Entries[0].HeadBlob, bytes)) << kept.Entries[0].FromPath;
  }
  EXPECT_EQ(saving.Runs().back().Entries[0].FromPath, "/m/flight.mp3");
}

// An append flushes the journal, and the folder when it made the journal file.
TEST(JournalFlush, AnAppendFlushesTheRecordAndANewJournalsFolder) {
  TTempFolder folder;
  const TJournal journal(folder / "state");
  test::TFaultScope faults;
  faults.StartCounting();
  ASSERT_FALSE(journal.Append(MoveRun("a.mp3")));
  EXPECT_EQ(platform::CallCount(platform::TOperation::Sync), 2);
  faults.StartCounting();
  ASSERT_FALSE(journal.Append(MoveRun("b.mp3")));
  EXPECT_EQ(platform::CallCount(platform::TOperation::Sync), 1);
  // A flush that fails is the append's failure.
  faults.FailNthCall(platform::TOperation::Sync, 1, EIO);
  EXPECT_TRUE(journal.Append(MoveRun("c.mp3")));
}

TEST(JournalRemovedFolders, OlderReadersPassThemOver) {
  TJournalDone done;
  done.Id = "0123456789abcdef";
  done.RemovedFolders = {"/music/a b/c", "/music/a b"};
  const std::string payload = EncodeRemovedFolders(done);
  // A reader that knows only done records takes it for one of a run it does not have.
  TJournalDone asDone;
  ASSERT_TRUE(DecodeDone(payload, asDone));
  EXPECT_NE(asDone.Id, done.Id);
  EXPECT_TRUE(asDone.NotDone.empty());
  std::string id;
  std::vector<std::string> folders;
  ASSERT_TRUE(DecodeRemovedFolders(payload, id, folders));
  EXPECT_EQ(id, done.Id);
  EXPECT_EQ(folders, done.RemovedFolders);
  EXPECT_FALSE(DecodeRemovedFolders(EncodeDone(done), id, folders));
  // A journal of a run, its done record and the removed folders reads whole, and a trim keeps
  // all three.
  TJournalRun run;
  run.Kind = "move";
  run.Id = done.Id;
  TJournalEntry entry;
  entry.FromPath = "/music/a b/c/x.mp3";
  entry.ToPath = "/lib/x.mp3";
  run.Entries.push_back(entry);
  const std::string text = journal::Record(EncodeRun(run)) + journal::Record(EncodeDone(done)) +
                           journal::Record(payload);
  const journal::TParsedJournal parsed = journal::ParseJournal(text);
  ASSERT_EQ(parsed.Contents.Runs.size(), 1u);
  EXPECT_TRUE(parsed.Contents.Damage.empty());
  EXPECT_TRUE(parsed.Contents.Runs[0].Done);
  EXPECT_EQ(parsed.Contents.Runs[0].RemovedFolders, done.RemovedFolders);
  EXPECT_EQ(parsed.Records[0].RemovedFolders.second, journal::Record(payload).size());
}

}  // namespace
}  // namespace sorrelwright
