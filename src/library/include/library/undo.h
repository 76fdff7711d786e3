// Undoing a run of the journal: every file of the run goes back to its old name and its old bytes.
// When any file of the run has changed since the run left it, or its old name has been taken,
// nothing is changed at all. An undo is itself a run of the journal, so it can be undone too.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "library/journal.h"

namespace sorrelwright {

// A file an undo put back: where it was before, and where it is now (the same path when only its
// bytes went back).
struct TPutBack {
  std::string From;
  std::string To;
};

struct TUndoResult {
  std::vector<std::string> Steps;   // what the undo does (or did), a line for each file
  std::vector<std::string> Errors;  // why it was refused, or what failed, naming the file
  bool Refused = false;             // nothing was changed
  std::vector<TPutBack> PutBack;    // the files the undo did put back (empty for a plan)
};

// What undoing the run would do; Refused with the reasons when it cannot be done.
TUndoResult PlanUndo(const TJournal& journal, const TJournalRun& run);
// Undoes the run and records the undo as a run of the journal, in the group given.
TUndoResult UndoRun(const TJournal& journal, const TJournalRun& run, std::string_view group = {});

// A line that describes a run for a list: its time, what it was and its first file.
std::string DescribeRun(const TJournalRun& run);

// A step of the undo history: a run alone, or the runs of one group (the saves of a fix of many
// files, or their undo), the latest first. The runs of a group that a later undo has taken back
// already are not in it again.
struct TUndoStep {
  std::vector<const TJournalRun*> Runs;
  std::string Group;       // empty for a run alone
  std::size_t Undone = 0;  // runs of the group taken back already
  bool TakenBack = false;  // a later undo has taken back every run of the step
};

// The steps of the journal's runs, the latest first; a group stands where its latest run stands.
std::vector<TUndoStep> UndoSteps(const std::vector<TJournalRun>& runs);
// What undoing the step would do. A run alone is undone whole or not at all; a group run by run,
// the latest first: a run that cannot be undone is left and named, the others are undone.
TUndoResult PlanUndo(const TJournal& journal, const TUndoStep& step);
// Undoes the step; the undo of a group is a group of its own, so it is one step too.
TUndoResult UndoStep(const TJournal& journal, const TUndoStep& step);
// A line that describes a step for a list, as DescribeRun does; a group of saves is a fix.
std::string DescribeStep(const TUndoStep& step);

}  // namespace sorrelwright
