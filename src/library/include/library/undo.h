// Undoing a run of the journal: every file of the run goes back to its old name and its old bytes.
// When any file of the run has changed since the run left it, or its old name has been taken,
// nothing is changed at all. An undo is itself a run of the journal, so it can be undone too.
#pragma once

#include <string>
#include <vector>

#include "library/journal.h"

namespace sorrelwright {

struct TUndoResult {
  std::vector<std::string> Steps;   // what the undo does (or did), a line for each file
  std::vector<std::string> Errors;  // why it was refused, or what failed, naming the file
  bool Refused = false;             // nothing was changed
};

// What undoing the run would do; Refused with the reasons when it cannot be done.
TUndoResult PlanUndo(const TJournal& journal, const TJournalRun& run);
// Undoes the run and records the undo as a run of the journal.
TUndoResult UndoRun(const TJournal& journal, const TJournalRun& run);

// A line that describes a run for a list: its time, what it was and its first file.
std::string DescribeRun(const TJournalRun& run);

}  // namespace sorrelwright
