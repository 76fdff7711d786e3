// The undo history as an editor keeps it, read from the journal: Undo takes back the latest act
// (a save, a move, a fix) that no undo has touched yet, so that Undo, Undo goes back two acts;
// Redo puts back what the latest undo took, then what the undo before it took, until a new save
// or move ends that chain. A redo is the undo of an undo: the journal keeps the bytes it needs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "library/undo.h"

namespace sorrelwright {

struct THistory {
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  std::vector<TUndoStep> Steps;  // the latest first, as UndoSteps gives them
  std::size_t Undo = kNone;      // the step Undo takes back
  std::size_t Redo = kNone;      // the undo step Redo takes back, which puts its act back
};

// The history of the journal's runs (oldest first, as the journal reads them). The steps point
// into the runs, which must outlive the history.
THistory HistoryOf(const std::vector<TJournalRun>& runs);

// Whether the step is an act of the user (a save, a move, a fix) rather than an undo or a redo.
bool IsAct(const TUndoStep& step);
// Whether an undo has taken back the step, whole or in part.
bool IsTouched(const TUndoStep& step);

// The latest act of the kind ("save", which a fix is too, or "move") that no undo has touched:
// what "Undo last save" and "Undo last move" take back; kNone when there is none.
std::size_t LatestAct(const THistory& history, std::string_view kind);

// What the step did, for a command: "save of 'Low Tide.mp3'", "move of 1,204 files", "fix of 312
// files". An undo step is named after the act it took back.
std::string StepTitle(const TUndoStep& step);
// The texts of the two commands: "Undo save of 'Low Tide.mp3'", or "Undo" with nothing to undo;
// "Redo move of 1,204 files", or "Redo".
std::string UndoText(const THistory& history);
std::string RedoText(const THistory& history);

// The steps "undo back to the chosen step" takes back, the latest first: every step Undo would
// take back in turn, from the latest down to the chosen act. Acts an undo has touched already are
// passed over; the chosen one, when touched in part, has its rest taken back. Empty when the
// chosen step is no act, or has been taken back whole.
std::vector<std::size_t> StepsBackTo(const THistory& history, std::size_t chosen);

}  // namespace sorrelwright
