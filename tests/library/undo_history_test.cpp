// The undo history: which step Undo and Redo act on for journals of every shape, and saves taken
// back two steps and put back again on disk.
#include "library/undo_history.h"

#include <gtest/gtest.h>

#include "fixtures.h"
#include "library/mover.h"
#include "library/save_track.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace sorrelwright {
namespace {

using test::TTempFolder;

TJournalRun Run(std::string id, std::string kind, std::string undoes = "", std::string group = "") {
  TJournalRun run;
  run.Id = std::move(id);
  run.Kind = std::move(kind);
  run.Undoes = std::move(undoes);
  run.Group = std::move(group);
  return run;
}

TJournalEntry Entry(TJournalAction action, std::string from, std::string to) {
  TJournalEntry entry;
  entry.Action = action;
  entry.FromPath = std::move(from);
  entry.ToPath = std::move(to);
  return entry;
}

// A save of one file, renamed to "<id>.mp3".
TJournalRun Save(std::string id, std::string group = "") {
  TJournalRun run = Run(id, "save", "", std::move(group));
  run.Entries.push_back(
      Entry(TJournalAction::Rewrite, "/m/old-" + id + ".mp3", "/m/" + id + ".mp3"));
  return run;
}

TJournalRun Move(std::string id, std::size_t files) {
  TJournalRun run = Run(id, "move");
  for (std::size_t i = 0; i < files; ++i) {
    const std::string name = std::to_string(i) + ".mp3";
    run.Entries.push_back(Entry(TJournalAction::Move, "/m/" + name, "/m/A/B/" + name));
  }
  return run;
}

// The undo of a run, with the entries that take its files back.
TJournalRun UndoOf(std::string id, const TJournalRun& undone, std::string group = "") {
  TJournalRun run = Run(std::move(id), "undo", undone.Id, std::move(group));
  for (const TJournalEntry& entry : undone.Entries) {
    run.Entries.push_back(Entry(entry.Action, entry.ToPath, entry.FromPath));
  }
  return run;
}

// The id of the latest run of the chosen step, "-" for none.
std::string IdAt(const THistory& history, std::size_t step) {
  return step == THistory::kNone ? "-" : history.Steps[step].Runs.front()->Id;
}

TEST(UndoHistory, UndoTakesTheLatestActAndRedoPutsBackTheLatestUndone) {
  const TJournalRun a = Save("a"), b = Save("b"), c = Save("c"), m = Move("m", 1204);
  const TJournalRun ua = UndoOf("ua", a), ub = UndoOf("ub", b);
  const TJournalRun ra = UndoOf("ra", ua), rb = UndoOf("rb", ub);
  const TJournalRun ua2 = UndoOf("ua2", a), ra2 = UndoOf("ra2", ua2);
  TJournalRun stopped = UndoOf("stopped", b);
  stopped.Done = false;
  const TJournalRun lost = UndoOf("lost", Save("trimmed-away"));
  const TJournalRun undoOfRedo = UndoOf("uRa", ra);
  struct TCase {
    const char* What;
    std::vector<TJournalRun> Runs;
    std::string Undo, Redo;
  } cases[] = {
      {"an empty journal", {}, "-", "-"},
      {"acts alone: the latest", {a, m}, "m", "-"},
      {"undo twice goes back two acts", {a, b, ub}, "a", "ub"},
      {"all undone", {a, b, ub, ua}, "-", "ua"},
      {"redo puts back the latest undone first", {a, b, ub, ua, ra}, "a", "ub"},
      {"then the one undone before it", {a, b, ub, ua, ra, rb}, "b", "-"},
      {"a new act ends the redo chain", {a, b, ub, c}, "c", "-"},
      {"a redone act is undone again", {a, b, ub, ua, ra, ua2}, "-", "ua2"},
      {"and put back again", {a, b, ub, ua, ra, ua2, ra2}, "a", "ub"},
      {"a stopped undo is finished first", {a, b, stopped}, "stopped", "-"},
      {"an undo whose act was trimmed away", {lost}, "-", "lost"},
      {"an undo of a redo takes the act back", {a, ua, ra, undoOfRedo}, "-", "uRa"},
  };
  for (const TCase& c : cases) {
    const THistory history = HistoryOf(c.Runs);
    EXPECT_EQ(IdAt(history, history.Undo), c.Undo) << c.What;
    EXPECT_EQ(IdAt(history, history.Redo), c.Redo) << c.What;
  }
}

// A fix of three files of which one was left by its undo: touched, so Undo passes over it to the
// act before; "back to here" on it takes its rest back.
TEST(UndoHistory, AFixUndoneInPartIsPassedOverAndItsRestStaysReachable) {
  const TJournalRun before = Move("before", 1);
  const TJournalRun f1 = Save("f1", "fix"), f2 = Save("f2", "fix"), f3 = Save("f3", "fix");
  const std::vector<TJournalRun> runs = {
      before, f1, f2, f3, UndoOf("u1", f1, "undo"), UndoOf("u3", f3, "undo")};
  const THistory history = HistoryOf(runs);
  ASSERT_EQ(history.Steps.size(), 3u);  // the undo, the fix, the move
  EXPECT_TRUE(IsTouched(history.Steps[1]));
  EXPECT_EQ(IdAt(history, history.Undo), "before");
  EXPECT_EQ(IdAt(history, history.Redo), "u3");
  EXPECT_EQ(RedoText(history), "Redo fix of 2 files");
  EXPECT_EQ(StepsBackTo(history, 1), std::vector<std::size_t>{1});
  EXPECT_EQ(StepsBackTo(history, 2), std::vector<std::size_t>{2});
  EXPECT_TRUE(StepsBackTo(history, 0).empty()) << "an undo is no act to go back to";
}

TEST(UndoHistory, BackToAStepTakesEveryUntouchedActDownToIt) {
  const TJournalRun a = Save("a"), b = Save("b"), c = Save("c"), d = Save("d");
  const std::vector<TJournalRun> runs = {a, b, c, UndoOf("uc", c), d};
  const THistory history = HistoryOf(runs);  // d, uc, c, b, a
  EXPECT_EQ(StepsBackTo(history, 4), (std::vector<std::size_t>{0, 3, 4}));
  EXPECT_EQ(StepsBackTo(history, 0), std::vector<std::size_t>{0});
  EXPECT_TRUE(StepsBackTo(history, 2).empty()) << "c is undone already";
  EXPECT_TRUE(StepsBackTo(history, 9).empty());
}

// "Undo last save" and "Undo last move": the latest act of the kind that no undo has touched.
TEST(UndoHistory, TheLatestActOfAKindIsOneNoUndoTouched) {
  const TJournalRun a = Save("a"), b = Save("b"), m = Move("m", 2);
  const TJournalRun f1 = Save("f1", "fix"), f2 = Save("f2", "fix");
  const std::vector<TJournalRun> runs = {
      a, m, b, UndoOf("ub", b), UndoOf("um", m), f1, f2, UndoOf("u1", f1, "g")};
  const THistory history = HistoryOf(runs);
  EXPECT_EQ(IdAt(history, LatestAct(history, "save")), "a") << "the fix and b are touched";
  EXPECT_EQ(IdAt(history, LatestAct(history, "move")), "-");
}

TEST(UndoHistory, TheCommandsNameTheirStep) {
  const TJournalRun save = Save("Low Tide"), move = Move("m", 1204), one = Move("one", 1);
  const TJournalRun f1 = Save("f1", "fix"), f2 = Save("f2", "fix");
  struct TCase {
    std::vector<TJournalRun> Runs;
    std::string Undo, Redo;
  } cases[] = {
      {{}, "Undo", "Redo"},
      {{save}, "Undo save of 'Low Tide.mp3'", "Redo"},
      {{save, UndoOf("u", save)}, "Undo", "Redo save of 'Low Tide.mp3'"},
      {{move}, "Undo move of 1,204 files", "Redo"},
      {{move, UndoOf("u", move)}, "Undo", "Redo move of 1,204 files"},
      {{one}, "Undo move of 1 file", "Redo"},
      {{f1, f2}, "Undo fix of 2 files", "Redo"},
      {{f1, f2, UndoOf("u1", f1, "g"), UndoOf("u2", f2, "g")}, "Undo", "Redo fix of 2 files"},
  };
  for (const TCase& c : cases) {
    const THistory history = HistoryOf(c.Runs);
    EXPECT_EQ(UndoText(history), c.Undo);
    EXPECT_EQ(RedoText(history), c.Redo);
  }
}

// Two saves on disk: Undo, Undo takes both back, the latest first; Redo puts them back in the
// order they were undone; an act put back is undone again straight from its own record.
class UndoHistoryFilesTest : public testing::Test {
 protected:
  void SaveAs(const std::string& name, const std::string& title) {
    TSaveRequest request;
    request.Path = FMusic / name;
    request.NamingPattern = "%0";
    request.Journal = &FJournal;
    request.Fields.Title = title;
    TMP3File track;
    ASSERT_TRUE(SaveTrack(request, track).Saved);
  }
  // Takes back the step the history chooses, Undo's or Redo's, and says what it put back.
  std::string Act(bool redo) {
    FRuns = FJournal.Runs();
    const THistory history = HistoryOf(FRuns);
    const std::size_t step = redo ? history.Redo : history.Undo;
    if (step == THistory::kNone) return "nothing";
    const TUndoResult result = UndoStep(FJournal, history.Steps[step]);
    std::string text = result.Errors.empty() ? "" : "errors ";
    for (const TPutBack& file : result.PutBack) {
      text += platform::FileNamePart(file.From) + ">" + platform::FileNamePart(file.To) + " ";
    }
    return text;
  }

  TTempFolder FState, FMusic;
  TJournal FJournal{FState / "journal"};
  std::vector<TJournalRun> FRuns;
};

TEST_F(UndoHistoryFilesTest, UndoRedoAndUndoAgain) {
  const std::string a =
      test::Tag(3, test::Frame23("TIT2", test::Latin1Text("x"))) + test::Audio(3000, 'a');
  const std::string b =
      test::Tag(3, test::Frame23("TIT2", test::Latin1Text("y"))) + test::Audio(3000, 'b');
  test::WriteFileBytes(FMusic / "a.mp3", a);
  test::WriteFileBytes(FMusic / "b.mp3", b);
  SaveAs("a.mp3", "One");
  SaveAs("b.mp3", "Two");
  const std::string savedB = test::ReadFileBytes(FMusic / "Two.mp3");

  EXPECT_EQ(Act(false), "Two.mp3>b.mp3 ");
  EXPECT_EQ(Act(false), "One.mp3>a.mp3 ");
  EXPECT_EQ(test::ReadFileBytes(FMusic / "a.mp3"), a);
  EXPECT_EQ(test::ReadFileBytes(FMusic / "b.mp3"), b);
  EXPECT_EQ(Act(false), "nothing");

  EXPECT_EQ(Act(true), "a.mp3>One.mp3 ");
  EXPECT_EQ(Act(true), "b.mp3>Two.mp3 ");
  EXPECT_EQ(Act(true), "nothing");
  EXPECT_EQ(test::ReadFileBytes(FMusic / "Two.mp3"), savedB);

  EXPECT_EQ(Act(false), "Two.mp3>b.mp3 ");
  EXPECT_EQ(test::ReadFileBytes(FMusic / "b.mp3"), b);
  EXPECT_TRUE(platform::FileExists(FMusic / "One.mp3"));
}

// An undo of a move stopped before it moved the file: Undo offers to finish it, its plan says so,
// and once finished the move is taken back and can be put back again.
TEST_F(UndoHistoryFilesTest, AStoppedUndoIsFinished) {
  const std::string old = FMusic / "a.mp3";
  test::WriteFileBytes(old, test::Audio(3000, 'a'));
  TTempFolder root;
  TListItem item;
  item.FileName = old;
  item.Artist = "Kestrel";
  const TMovePlan plan = PlanMoves({item}, {.Root = root.Path(), .MinFilesInFolder = 1});
  ASSERT_EQ(PerformMoves(plan, {}, &FJournal).Moved, 1u);
  const TJournalRun move = FJournal.Runs().back();
  const std::string moved = move.Entries.front().ToPath;
  TJournalRun stopped = UndoOf(NewRunId(), move);
  stopped.Root = move.Root;
  stopped.Time = move.Time;
  stopped.Entries.front().After = move.Entries.front().After;
  ASSERT_FALSE(FJournal.Append(stopped));  // no record of what it did follows

  FRuns = FJournal.Runs();
  THistory history = HistoryOf(FRuns);
  ASSERT_EQ(IdAt(history, history.Undo), stopped.Id);
  EXPECT_EQ(UndoText(history), "Undo move of 1 file");
  const TUndoResult finish = PlanUndo(FJournal, history.Steps[history.Undo]);
  EXPECT_FALSE(finish.Refused);
  ASSERT_EQ(finish.Steps.size(), 1u);
  EXPECT_EQ(finish.Steps[0], "finish: '" + moved + "' back to '" + old + "'");
  EXPECT_TRUE(platform::FileExists(moved)) << "a plan changes nothing";

  EXPECT_EQ(Act(false), "a.mp3>a.mp3 ");
  EXPECT_TRUE(platform::FileExists(old));
  FRuns = FJournal.Runs();
  history = HistoryOf(FRuns);
  EXPECT_EQ(IdAt(history, history.Undo), "-");
  EXPECT_EQ(IdAt(history, history.Redo), stopped.Id);
}

}  // namespace
}  // namespace sorrelwright
