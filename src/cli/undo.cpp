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

// Reads the journal, turns its runs into numbered steps and then lists them, plans one undo or
// carries it out. The arguments are checked before the journal is looked at, and the journal's
// state before it is read. The numbers that ListSteps prints are those RunUndo takes, so both must
// count the same list from 1.
extern const char* const kUndoHelp =
    "usage: sorrelwright-cli undo [N] [--dry-run]\n"
    "       sorrelwright-cli undo --list\n"
    "\n"
    "Every save and move is recorded in a journal before it changes anything;\n"
    "undo takes the N-th latest run back (1, the default, is the latest): each file\n"
    "gets its old name and its old bytes again. When a file of the run has changed\n"
    "since, or its old name is taken, nothing is changed. The saves of one fix are\n"
    "one run, taken back file by file: a file changed since is left and named.\n"
    "An undo is a run of its own and can be undone in turn.\n"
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

// Element 0 is shown as 1, the reverse of the "- 1" in RunUndo. An empty journal prints nothing
// and still counts as success.
int ListSteps(const std::vector<TUndoStep>& steps) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    PrintLine(std::to_string(i + 1) + "  " + DescribeStep(steps[i]));
  }
  return 0;
}

}  // namespace

int RunUndo(const TArguments& arguments) {
  const TOptions options = ReadOptions(arguments, {}, {"list", "dry-run"});
  if (!options.Error.empty()) return UsageError("undo", options.Error);
  if (options.Operands.size() > 1) return UsageError("undo", "takes at most one run number");
  // Text that is no number falls back to 0, which the next check refuses together with 0 itself
  // and negative numbers: "abc" is a usage error, "3" selects the third run.
  const int number = options.Operands.empty() ? 1 : StrToIntDef(options.Operands.front(), 0);
  if (number < 1) return UsageError("undo", "a run number is a whole number from 1");
  const TJournal journal = TJournal::ForUser();
  if (journal.Missing()) {
    PrintError("undo", "there is no journal: neither XDG_STATE_HOME nor HOME is set");
    return 1;
  }
  if (!journal.Enabled()) {
    PrintError("undo", "the journal is off (SORRELWRIGHT_JOURNAL=off): nothing is recorded");
    return 1;
  }
  const TJournalContents contents = journal.Read();
  // Damage is reported but doesn't end the command; it goes on with the runs that could be read.
  for (const TJournalDamage& damage : contents.Damage) {
    PrintError("undo", "the journal " + journal.Folder() + "journal is damaged at byte " +
                           std::to_string(damage.Offset) + ": " + std::to_string(damage.Bytes) +
                           " bytes skipped");
  }
  const std::vector<TUndoStep> steps = UndoSteps(contents.Runs);
  // Comes before the range check, so that an empty journal can be listed without an error.
  if (options.Has("list")) return ListSteps(steps);
  // The number is at least 1 here, so the cast can't wrap. With an empty journal the default 1 is
  // greater than 0 and is refused.
  if (static_cast<std::size_t>(number) > steps.size()) {
    PrintError("undo", "the journal holds " + std::to_string(steps.size()) + " runs, not " +
                           std::to_string(number));
    return 1;
  }
  const TUndoStep& step = steps[static_cast<std::size_t>(number) - 1];
  // Both calls give the same kind of result, so a dry run is printed and judged just like a real
  // undo.
  const TUndoResult result =
      options.Has("dry-run") ? PlanUndo(journal, step) : UndoStep(journal, step);
  // The steps are printed even when there are errors, and before them.
  for (const std::string& step : result.Steps) PrintLine(step);
  for (const std::string& error : result.Errors) PrintError("undo", error);
  return result.Errors.empty() ? 0 : 1;
}

}  // namespace sorrelwright::cli
