// The undo history as steps: a run alone, or every run of one group (a fix of many files) taken
// back together, run by run, the files that changed since left and named.
#include <ctime>
#include <unordered_map>
#include <unordered_set>

#include "library/undo.h"

namespace sorrelwright {

namespace {

// A run that ended having changed no file (stopped before its first change, or every change
// refused) is no step of the history.
bool ChangedNothing(const TJournalRun& run) {
  return run.Done && run.Entries.empty();
}

// The ids of the runs a later undo has taken back and that no later undo has put again.
std::unordered_set<std::string_view> UndoneIds(const std::vector<TJournalRun>& runs) {
  std::unordered_set<std::string_view> undone;
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    if (ChangedNothing(*run)) continue;
    if (run->Kind == "undo" && !run->Undoes.empty() && !undone.contains(run->Id))
      undone.insert(run->Undoes);
  }
  return undone;
}

// A group's result, a run's lines after another's: the runs that cannot be undone are named, and
// the step is refused only when none can be.
void AddRunResult(const TUndoResult& run, std::size_t& refused, TUndoResult& step) {
  step.Steps.insert(step.Steps.end(), run.Steps.begin(), run.Steps.end());
  for (const std::string& error : run.Errors) {
    if (error != "nothing was undone") step.Errors.push_back(error);
  }
  if (run.Refused) ++refused;
}

// A line for a list: the time, what was done (and whether it was stopped), how many files, the
// first of them.
std::string Describe(std::int64_t time, std::string_view kind, bool done, std::size_t count,
                     const std::string* first) {
  char when[32] = "";
  const auto seconds = static_cast<std::time_t>(time);
  struct tm local {};
  if (::localtime_r(&seconds, &local) != nullptr)
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
  std::string line = std::string(when) + "  " + std::string(kind);
  if (!done) line += " (interrupted)";
  line += count == 1 ? " of 1 file" : " of " + std::to_string(count) + " files";
  if (first != nullptr) line += ": " + *first;
  return line;
}

template <typename TUndoOne>
TUndoResult UndoEach(const TUndoStep& step, TUndoOne undoOne) {
  TUndoResult result;
  std::size_t refused = 0;
  for (const TJournalRun* run : step.Runs) {
    TUndoResult one = undoOne(*run);
    AddRunResult(one, refused, result);
    for (TPutBack& file : one.PutBack) result.PutBack.push_back(std::move(file));
  }
  result.Refused = refused == step.Runs.size();
  if (result.Refused) {
    result.Errors.push_back("nothing was undone");
  } else if (refused > 0) {
    result.Errors.push_back(std::to_string(refused) + " of " + std::to_string(step.Runs.size()) +
                            " files were left as they are; the others were undone");
  }
  return result;
}

}  // namespace

std::vector<TUndoStep> UndoSteps(const std::vector<TJournalRun>& runs) {
  const std::unordered_set<std::string_view> undone = UndoneIds(runs);
  std::vector<TUndoStep> steps;
  std::unordered_map<std::string_view, std::size_t> groupStep;
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    if (ChangedNothing(*run)) continue;
    if (run->Group.empty()) {
      steps.push_back({{&*run}, {}, 0, !run->Id.empty() && undone.contains(run->Id)});
      continue;
    }
    const auto [found, added] = groupStep.try_emplace(run->Group, steps.size());
    if (added) steps.push_back({{}, run->Group, 0});
    TUndoStep& step = steps[found->second];
    if (undone.contains(run->Id)) {
      ++step.Undone;
    } else {
      step.Runs.push_back(&*run);
    }
  }
  // A group taken back whole is listed as it was, so that undoing it again says why it cannot.
  for (TUndoStep& step : steps) {
    if (!step.Runs.empty()) continue;
    for (const TJournalRun& run : runs) {
      if (run.Group == step.Group && !ChangedNothing(run))
        step.Runs.insert(step.Runs.begin(), &run);
    }
    step.Undone = 0;
    step.TakenBack = true;
  }
  return steps;
}

TUndoResult PlanUndo(const TJournal& journal, const TUndoStep& step) {
  if (step.Group.empty()) return PlanUndo(journal, *step.Runs.front());
  return UndoEach(step, [&](const TJournalRun& run) { return PlanUndo(journal, run); });
}

TUndoResult UndoStep(const TJournal& journal, const TUndoStep& step) {
  if (step.Group.empty()) return UndoRun(journal, *step.Runs.front());
  const std::string group = NewRunId();
  return UndoEach(step, [&](const TJournalRun& run) { return UndoRun(journal, run, group); });
}

std::string DescribeRun(const TJournalRun& run) {
  return Describe(run.Time, run.Kind, run.Done, run.Entries.size(),
                  run.Entries.empty() ? nullptr : &run.Entries.front().FromPath);
}

std::string DescribeStep(const TUndoStep& step) {
  if (step.Group.empty()) return DescribeRun(*step.Runs.front());
  const TJournalRun& latest = *step.Runs.front();
  const std::string* first = nullptr;  // the first file of the oldest run
  std::size_t count = 0;
  bool done = true;
  for (auto run = step.Runs.rbegin(); run != step.Runs.rend(); ++run) {
    if (first == nullptr && !(*run)->Entries.empty()) first = &(*run)->Entries.front().FromPath;
    count += (*run)->Entries.size();
    done = done && (*run)->Done;
  }
  std::string line =
      Describe(latest.Time, latest.Kind == "save" ? "fix" : latest.Kind, done, count, first);
  if (step.Undone > 0) line += " (" + std::to_string(step.Undone) + " undone already)";
  return line;
}

}  // namespace sorrelwright
