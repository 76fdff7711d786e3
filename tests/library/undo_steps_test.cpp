// The undo history as steps: the runs of one group (a fix of many files) are one step, undone run
// by run, and what a later undo took back is not taken back twice.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fixtures.h"
#include "library/save_track.h"
#include "library/undo.h"
#include "platform/files.h"

namespace sorrelwright {
namespace {

using test::TTempFolder;

TJournalRun MakeRun(std::string id, std::string kind, std::string group, std::string undoes = "") {
  TJournalRun run;
  run.Id = std::move(id);
  run.Kind = std::move(kind);
  run.Group = std::move(group);
  run.Undoes = std::move(undoes);
  run.Entries.resize(1);  // a run records the files it changes
  return run;
}

// The steps as text, the latest first: each step's runs by id, "+n" for runs undone already.
std::string StepsOf(const std::vector<TJournalRun>& runs) {
  std::string text;
  for (const TUndoStep& step : UndoSteps(runs)) {
    if (!text.empty()) text += " | ";
    for (const TJournalRun* run : step.Runs) text += run->Id;
    if (step.Undone > 0) text += "+" + std::to_string(step.Undone);
  }
  return text;
}

TEST(UndoSteps, AGroupIsOneStepWhereItsLatestRunStands) {
  std::vector<TJournalRun> runs = {MakeRun("a", "save", "g"), MakeRun("b", "save", ""),
                                   MakeRun("c", "save", "g"), MakeRun("d", "move", "")};
  EXPECT_EQ(StepsOf(runs), "d | ca | b");
  // The undo of run a of the group, itself a group: a stays out of its group's step.
  runs.push_back(MakeRun("u", "undo", "h", "a"));
  EXPECT_EQ(StepsOf(runs), "u | d | c+1 | b");
  // Undoing that undo puts a back in its group; the undo's group, taken back whole, stays listed.
  runs.push_back(MakeRun("r", "undo", "i", "u"));
  EXPECT_EQ(StepsOf(runs), "r | u | d | ca | b");
  // Runs alone are never folded together, whatever they undo.
  runs.push_back(MakeRun("x", "undo", "", "b"));
  EXPECT_EQ(StepsOf(runs), "x | r | u | d | ca | b");
  // A run that ended having changed no file is no step, and takes nothing back.
  TJournalRun nothing = MakeRun("n", "undo", "", "d");
  nothing.Entries.clear();
  runs.push_back(nothing);
  EXPECT_EQ(StepsOf(runs), "x | r | u | d | ca | b");
}

// Three files saved as one fix; one of them changed since.
class UndoGroupTest : public testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      const std::string path = FMusic / ("old" + std::to_string(i) + ".mp3");
      FOriginals.push_back(test::Tag(3, test::Frame23("TIT2", test::Latin1Text("x"))) +
                           test::Audio(3000, static_cast<char>('a' + i)));
      test::WriteFileBytes(path, FOriginals.back());
      TSaveRequest request;
      request.Path = path;
      request.NamingPattern = "%0";
      request.Journal = &FJournal;
      request.JournalGroup = "fix1";
      request.Fields.Title = "Song " + std::to_string(i);
      TMP3File track;
      ASSERT_TRUE(SaveTrack(request, track).Saved);
    }
  }
  std::string Old(int i) { return FMusic / ("old" + std::to_string(i) + ".mp3"); }
  std::string New(int i) { return FMusic / ("Song " + std::to_string(i) + ".mp3"); }

  TTempFolder FState, FMusic;
  TJournal FJournal{FState / "journal"};
  std::vector<std::string> FOriginals;
};

TEST_F(UndoGroupTest, AChangedFileIsLeftAndNamedAndTheOthersGoBack) {
  const std::string fixed = test::ReadFileBytes(New(1));
  struct stat before {};
  ASSERT_EQ(::stat(New(1).c_str(), &before), 0);
  test::WriteFileBytes(New(1), fixed + "more");
  std::vector<TJournalRun> runs = FJournal.Runs();
  std::vector<TUndoStep> steps = UndoSteps(runs);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_NE(DescribeStep(steps[0]).find("fix of 3 files: " + Old(0)), std::string::npos)
      << DescribeStep(steps[0]);
  const TUndoResult plan = PlanUndo(FJournal, steps[0]);
  EXPECT_FALSE(plan.Refused);
  EXPECT_EQ(plan.Steps.size(), 2u);
  ASSERT_EQ(plan.Errors.size(), 2u);
  EXPECT_NE(plan.Errors[0].find(New(1)), std::string::npos) << plan.Errors[0];
  EXPECT_EQ(plan.Errors[1], "1 of 3 files were left as they are; the others were undone");
  EXPECT_TRUE(platform::FileExists(New(0))) << "a plan changes nothing";

  const TUndoResult undone = UndoStep(FJournal, steps[0]);
  EXPECT_FALSE(undone.Refused);
  EXPECT_EQ(undone.Errors.size(), 2u);
  EXPECT_EQ(test::ReadFileBytes(Old(0)), FOriginals[0]);
  EXPECT_EQ(test::ReadFileBytes(Old(2)), FOriginals[2]);
  EXPECT_EQ(test::ReadFileBytes(New(1)), fixed + "more");
  EXPECT_FALSE(platform::FileExists(Old(1)));

  // The undo is one step; the fix stays below it with the one file left.
  runs = FJournal.Runs();
  steps = UndoSteps(runs);
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_NE(DescribeStep(steps[0]).find("undo of 2 files"), std::string::npos);
  EXPECT_NE(DescribeStep(steps[1]).find("fix of 1 file: " + Old(1) + " (2 undone already)"),
            std::string::npos)
      << DescribeStep(steps[1]);
  // Once the file is as the fix left it, the rest of the fix is undone, and only that.
  test::WriteFileBytes(New(1), fixed);
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, New(1).c_str(), times, 0), 0);
  const TUndoResult rest = UndoStep(FJournal, steps[1]);
  EXPECT_TRUE(rest.Errors.empty()) << rest.Errors.front();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(test::ReadFileBytes(Old(i)), FOriginals[i]) << i;
}

TEST_F(UndoGroupTest, AGroupNoFileOfWhichCanGoBackIsRefused) {
  for (int i = 0; i < 3; ++i) test::WriteFileBytes(New(i), "changed");
  const std::vector<TJournalRun> runs = FJournal.Runs();
  const TUndoResult result = UndoStep(FJournal, UndoSteps(runs).front());
  EXPECT_TRUE(result.Refused);
  EXPECT_EQ(result.Errors.back(), "nothing was undone");
  EXPECT_EQ(FJournal.Runs().size(), 3u) << "a refused undo records nothing";
}

}  // namespace
}  // namespace sorrelwright
