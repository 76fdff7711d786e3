// Which step Undo and Redo act on; the rule is kept here alone.
#include "library/undo_history.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace sorrelwright {

namespace {

// How many undos stand between the run and the act at the end of its chain: 0 for an act, odd
// for an undo that takes an act back, even for one that puts it back (a redo). An undo whose run
// the journal no longer holds counts as taking an act back.
std::size_t UndoDepth(const TJournalRun& run,
                      const std::unordered_map<std::string_view, const TJournalRun*>& byId) {
  std::size_t depth = 0;
  const TJournalRun* at = &run;
  while (at != nullptr && at->Kind == "undo" && depth <= byId.size()) {
    ++depth;
    const auto found = at->Undoes.empty() ? byId.end() : byId.find(at->Undoes);
    at = found == byId.end() ? nullptr : found->second;
  }
  return depth;
}

bool AllDone(const TUndoStep& step) {
  return std::all_of(step.Runs.begin(), step.Runs.end(),
                     [](const TJournalRun* run) { return run->Done; });
}

// An act no undo has touched, or an undo that was stopped before it finished (taking it back
// again finishes it): what Undo takes back next.
bool IsUndoable(const TUndoStep& step) {
  if (step.TakenBack) return false;
  return IsAct(step) ? step.Undone == 0 : !AllDone(step);
}

std::string WithThousands(std::size_t count) {
  std::string digits = std::to_string(count);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

std::string_view NamePart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool IsAct(const TUndoStep& step) {
  return !step.Runs.empty() && step.Runs.front()->Kind != "undo";
}

bool IsTouched(const TUndoStep& step) {
  return step.TakenBack || step.Undone > 0;
}

THistory HistoryOf(const std::vector<TJournalRun>& runs) {
  THistory history;
  history.Steps = UndoSteps(runs);
  std::unordered_map<std::string_view, const TJournalRun*> byId;
  for (const TJournalRun& run : runs) {
    if (!run.Id.empty()) byId[run.Id] = &run;
  }
  for (std::size_t i = 0; i < history.Steps.size(); ++i) {
    if (IsUndoable(history.Steps[i])) {
      history.Undo = i;
      break;
    }
  }
  // The chain of redos ends at the latest act: what was undone before it stays undone.
  for (std::size_t i = 0; i < history.Steps.size(); ++i) {
    const TUndoStep& step = history.Steps[i];
    if (IsAct(step)) break;
    if (step.Runs.empty() || step.TakenBack || !AllDone(step)) continue;
    if (UndoDepth(*step.Runs.front(), byId) % 2 == 1) {
      history.Redo = i;
      break;
    }
  }
  return history;
}

std::size_t LatestAct(const THistory& history, std::string_view kind) {
  for (std::size_t i = 0; i < history.Steps.size(); ++i) {
    const TUndoStep& step = history.Steps[i];
    if (IsAct(step) && !IsTouched(step) && step.Runs.front()->Kind == kind) return i;
  }
  return THistory::kNone;
}

std::string StepTitle(const TUndoStep& step) {
  std::size_t files = 0;
  for (const TJournalRun* run : step.Runs) files += run->Entries.size();
  const TJournalRun* first = step.Runs.empty() ? nullptr : step.Runs.front();
  const bool moves = first != nullptr && !first->Entries.empty() &&
                     first->Entries.front().Action == TJournalAction::Move;
  const bool act = IsAct(step);
  std::string kind = "save";
  if (!step.Group.empty()) {
    kind = "fix";
  } else if (act ? first->Kind == "move" : moves) {
    kind = "move";
  }
  if (files == 1 && kind == "save") {
    // The name the user knows it by now: the save's new one, or the name an undo took it from.
    const TJournalEntry& entry = first->Entries.front();
    return kind + " of '" + std::string(NamePart(act ? entry.ToPath : entry.FromPath)) + "'";
  }
  return kind + " of " + WithThousands(files) + (files == 1 ? " file" : " files");
}

std::string UndoText(const THistory& history) {
  if (history.Undo == THistory::kNone) return "Undo";
  return "Undo " + StepTitle(history.Steps[history.Undo]);
}

std::string RedoText(const THistory& history) {
  if (history.Redo == THistory::kNone) return "Redo";
  return "Redo " + StepTitle(history.Steps[history.Redo]);
}

std::vector<std::size_t> StepsBackTo(const THistory& history, std::size_t chosen) {
  std::vector<std::size_t> back;
  if (chosen >= history.Steps.size()) return back;
  const TUndoStep& target = history.Steps[chosen];
  if (!IsAct(target) || target.TakenBack) return back;
  for (std::size_t i = 0; i < chosen; ++i) {
    if (IsUndoable(history.Steps[i])) back.push_back(i);
  }
  back.push_back(chosen);
  return back;
}

}  // namespace sorrelwright
