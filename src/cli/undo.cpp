// sorrelwright-cli undo: the journal's runs, and undoing one.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "library/journal.h"
#include "library/undo.h"
#include "options.h"
#include "text/text.h"

namespace sorrelwright::cli {

extern const char* const kUndoHelp =
    "usage: sorrelwright-cli undo [N] [--dry-run]\n"
    "       sorrelwright-cli undo --list\n"
    "\n"
    "Every save and move is recorded in a journal before it changes anything;\n"
    "undo takes the N-th latest run back (1, the default, is the latest): each file\n"
    "gets its old name and its old bytes again. When a file of the run has changed\n"
    "since, or its old name is taken, nothing is changed. An undo is a run of its\n"
    "own and can be undone in turn.\n"
    "\n"
    "  --list     print the recorded runs, the latest first, numbered for undo\n"
    "  --dry-run  print what undo would do and change nothing\n"
    "\n"
    "The journal lives in $XDG_STATE_HOME/sorrelwright (by default\n"
    "~/.local/state/sorrelwright); SORRELWRIGHT_JOURNAL=off turns it off.\n"
    "exit status: 0 done (or listed), 1 the undo was refused or failed, 2 a usage\n"
    "error\n";

namespace {

void PrintLine(const std::string& line) {
  const std::string out = line + "\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
}

int ListRuns(const std::vector<TJournalRun>& runs) {
  for (std::size_t i = runs.size(); i > 0; --i) {
    PrintLine(std::to_string(runs.size() - i + 1) + "  " + DescribeRun(runs[i - 1]));
  }
  return 0;
}

}  // namespace

int RunUndo(const TArguments& arguments) {
  const TOptions options = ReadOptions(arguments, {}, {"list", "dry-run"});
  if (!options.Error.empty()) return UsageError("undo", options.Error);
  if (options.Operands.size() > 1) return UsageError("undo", "takes at most one run number");
  const int number = options.Operands.empty() ? 1 : StrToIntDef(options.Operands.front(), 0);
  if (number < 1) return UsageError("undo", "a run number is a whole number from 1");
  const TJournal journal = TJournal::ForUser();
  if (!journal.Enabled()) {
    PrintError("undo", "the journal is off (SORRELWRIGHT_JOURNAL=off): nothing is recorded");
    return 1;
  }
  const std::vector<TJournalRun> runs = journal.Runs();
  if (options.Has("list")) return ListRuns(runs);
  if (static_cast<std::size_t>(number) > runs.size()) {
    PrintError("undo", "the journal holds " + std::to_string(runs.size()) + " runs, not " +
                           std::to_string(number));
    return 1;
  }
  const TJournalRun& run = runs[runs.size() - static_cast<std::size_t>(number)];
  const TUndoResult result =
      options.Has("dry-run") ? PlanUndo(journal, run) : UndoRun(journal, run);
  for (const std::string& step : result.Steps) PrintLine(step);
  for (const std::string& error : result.Errors) PrintError("undo", error);
  return result.Errors.empty() ? 0 : 1;
}

}  // namespace sorrelwright::cli
