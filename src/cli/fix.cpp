// sorrelwright-cli fix: the best value of every field for many files, shown, then saved.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "commands.h"
#include "fix_output.h"
#include "library/fix_plan.h"
#include "library/list_line.h"
#include "options.h"
#include "platform/file_queries.h"
#include "platform/paths.h"
#include "terminal.h"
#include "text/text.h"

namespace sorrelwright::cli {

// A const at namespace scope has internal linkage by default; without extern here the command
// table could not link to this text.
extern const char* const kFixHelp =
    "usage: sorrelwright-cli fix [--from v2,v1,name] [--fields LIST] [--pattern P]\n"
    "       [--no-rename] [--keep-pictures] [--keep-frames] [--dry-run]\n"
    "       [--codepage NAME] [--v2-codepage NAME] [--format text|json]\n"
    "       FILE|FOLDER|LIST...\n"
    "\n"
    "Proposes for every file the best value of each field (artist, title, album,\n"
    "track, year, genre) from its three sources: the ID3v2 tag, the ID3v1 tag (in\n"
    "the code page its bytes suggest) and the file name. The first source of\n"
    "--from (default v2,v1,name) whose value is sound wins: not empty, not text\n"
    "decoded in the wrong code page, not a bare number where a name belongs; an\n"
    "ID3v1 value cut at 30 characters loses to a longer one that begins with it;\n"
    "a track is its number ('3/12' gives 3), a year its four digits ('2001-05-03'\n"
    "gives 2001). Then, without --dry-run, each file is saved as 'save' saves one:\n"
    "a fresh ID3v2.3 tag with the marker as comment, the ID3v1 tag cut, the name\n"
    "given after the pattern (a taken name gets ' (n)'). A file without an artist\n"
    "or a title in any source, or that is fixed already, is skipped.\n"
    "A FOLDER is searched for MP3 files as 'scan' searches it (links are passed\n"
    "over); a LIST is a saved list of list lines\n"
    "(such as LIST.LIST); any other operand is a file.\n"
    "\n"
    "  --from LIST      the sources to try, in order, comma-separated\n"
    "  --fields LIST    the fields to set, comma-separated (default all six);\n"
    "                   the others keep their ID3v2 value\n"
    "  --pattern P      the naming pattern (default '%1 - %3 - %0')\n"
    "  --no-rename      keep every file's name\n"
    "  --keep-pictures  carry the old tag's pictures into the new one\n"
    "  --keep-frames    carry every frame of the old tag the save does not set\n"
    "                   (pictures included), converted to ID3v2.3; what cannot be\n"
    "                   carried is named on stderr\n"
    "  --dry-run        print the plan and touch nothing\n"
    "  --codepage NAME  the code page of ID3v1 texts when their bytes suggest none\n"
    "  --v2-codepage NAME  the code page of ID3v2 texts stored as single bytes\n"
    "  --format text    a block a file: its name, the name it gets, and a line for\n"
    "                   each field that changes (old, new, source, and '!' with\n"
    "                   the reason where the sources disagree); the default on a\n"
    "                   terminal\n"
    "  --format json    one JSON object a line: file, target, status (planned,\n"
    "                   skipped, saved or failed), reason, fields (for each field\n"
    "                   set: old, new, source, changed, disagree, reason), and\n"
    "                   after a save path, dropped and errors; the default when\n"
    "                   stdout is no terminal\n"
    "\n"
    "Each save is recorded in the undo journal before the file changes; the\n"
    "saves of one fix are one step: 'sorrelwright-cli undo' takes the whole fix\n"
    "back. On a terminal stderr shows the progress. Ctrl-C\n"
    "finishes the file in hand and stops; the files not reached are untouched.\n"
    "exit status: 0 every file saved or skipped, 1 a file could not be read or\n"
    "saved, 2 a usage error, 130 stopped by Ctrl-C\n";

namespace {

// The shell convention for a program ended by a signal: 128 plus SIGINT's number, 2.
constexpr int kInterrupted = 130;

// Written by the signal handler and read between files. It is atomic because a handler may touch
// little else of the program's state.
std::atomic<bool> gInterrupted{false};

// Only sets the flag, so the file in hand is finished and never left half saved; Fix and the
// folder walk look at the flag before going on.
void OnInterrupt(int) {
  gInterrupted.store(true);
}

// The words of a comma-separated list, each known to `parse`; false at the first unknown one or
// one given twice.
template <typename T, typename Parse>
bool ReadWords(std::string_view text, Parse parse, std::vector<T>& words) {
  // The bound is <= so that an empty word after a trailing comma still reaches parse instead of
  // being dropped. For "v2,v1" the words end at 2 and at 5, where min turns npos into the size;
  // start then becomes 6 and the loop ends.
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find(',', start), text.size());
    const std::optional<T> word = parse(Trim(text.substr(start, end - start)));
    if (!word || std::find(words.begin(), words.end(), *word) != words.end()) return false;
    words.push_back(*word);
    start = end + 1;
  }
  return !words.empty();
}

// What the command line asks for. TFixRun keeps a reference to it, so it must outlive the run.
struct TFixCommand {
  TFixSettings Settings;
  bool DryRun = false;
  bool Json = false;
  TCodePage CodePage;
  TCodePage V2CodePage;
  std::vector<std::string> Operands;
};

// Reads the options; 0 when they are sound, else the exit status of the usage error.
int ReadCommand(const TArguments& arguments, TFixCommand& command) {
  TOptions options = ReadOptions(
      arguments, {"from", "fields", "pattern", "format", kCodePageOption, kV2CodePageOption},
      {"no-rename", "dry-run", "keep-pictures", "keep-frames"});
  // Text for a person at a terminal, JSON lines for a program, unless asked.
  const bool chosen = options.Values.contains("format");
  // An explicit --format decides alone: "--format text" stays text in a pipe. Without the option,
  // JSON is chosen whenever stdout is not a terminal.
  command.Json =
      ReadFormat(options, "text") == TFormat::Json || (!chosen && ::isatty(STDOUT_FILENO) != 1);
  command.CodePage = ReadCodePage(options);
  command.V2CodePage = ReadCodePage(options, kV2CodePageOption);
  TFixSettings& settings = command.Settings;
  // The checks on Error here and below keep the first error found from being replaced by a later
  // one.
  if (options.Error.empty() && options.Values.contains("from")) {
    // ReadWords appends and refuses repeats, so the default order has to go first, or "v1" would
    // already count as given twice.
    settings.Order.clear();
    if (!ReadWords(options.Value("from"), SourceOfWord, settings.Order))
      options.Error = "--from takes v2, v1 and name, comma-separated, each once";
  }
  if (options.Error.empty() && options.Values.contains("fields")) {
    std::vector<TFixField> fields;
    if (!ReadWords(options.Value("fields"), FieldOfWord, fields))
      options.Error = "--fields takes artist, title, album, track, year and genre, comma-separated";
    // The named fields replace the default set rather than add to it: "--fields year" leaves just
    // the year switched on.
    settings.Fields.fill(false);
    for (const TFixField field : fields) settings.Fields[static_cast<std::size_t>(field)] = true;
  }
  if (options.Error.empty() && options.Operands.empty())
    options.Error = "needs at least one FILE, FOLDER or LIST";
  settings.NamingPattern = ReadPattern(options);
  if (!options.Error.empty()) return UsageError("fix", options.Error);
  settings.Rename = !options.Has("no-rename");
  settings.KeepPictures = options.Has("keep-pictures");
  settings.KeepFrames = options.Has("keep-frames");
  // One id is drawn for the whole command, and every save carries it; this is what lets undo treat
  // the saves as a single step.
  settings.JournalGroup = NewRunId();
  command.DryRun = options.Has("dry-run");
  command.Operands = std::move(options.Operands);
  return 0;
}

// The run over every file: plans, saves, prints and counts.
class TFixRun {
 public:
  // The code pages are set once on FTrack, which is then reused for every file.
  explicit TFixRun(const TFixCommand& command)
      : FCommand(command), FJournal(TJournal::ForUser()), FProgress(ShowsProgress()) {
    FTrack.CodePage = command.CodePage;
    FTrack.V2CodePage = command.V2CodePage;
  }

  // Takes one file from plan to printed result. Each file that gets past the flag check ends in
  // exactly one status and is printed once, whether it was skipped, planned, saved or failed.
  void Fix(const std::string& path) {
    // The loop over a list's lines does not look at the flag itself, so after Ctrl-C its remaining
    // calls return here, uncounted and unprinted.
    if (gInterrupted.load()) return;
    ShowProgress(path);
    const TFixEntry entry = PlanFix(path, FCommand.Settings, FTrack, Planned());
    TFixOutcome outcome;
    outcome.Path = entry.Path;
    // A missing file counts as a failure and makes the exit status 1; any other reason to skip
    // leaves the status at 0.
    if (entry.Skip == kNoSuchFile) {
      outcome.Status = "failed";
      ++FFailed;
    } else if (!entry.Skip.empty()) {
      outcome.Status = "skipped";
      ++FSkipped;
    } else if (FCommand.DryRun) {
      // Nothing is renamed in a dry run, so the target is remembered for later files: a second
      // file heading for the same name must find it taken, as it would in a real run. A file that
      // keeps its name already holds it on the disk.
      if (entry.Target != entry.Path) FPlannedNames.insert(entry.Target);
      ++FPlanned;
    } else {
      Save(entry, outcome);
    }
    Print(entry, outcome);
  }

  // For an operand that could not be read as a list; it has no plan to print, but still turns the
  // exit status to 1.
  void Failed(const std::string& operand, const std::string& error) {
    ClearProgress();
    PrintError("fix", "'" + operand + "': " + error);
    ++FFailed;
  }

  // The counts on stderr; the exit status.
  int Finish() {
    ClearProgress();
    std::string line = FCommand.DryRun ? std::to_string(FPlanned) + " to save, "
                                       : std::to_string(FSaved) + " saved, ";
    line += std::to_string(FSkipped) + " skipped, " + std::to_string(FFailed) + " failed";
    if (gInterrupted.load()) line += "; stopped by Ctrl-C, the files not reached are untouched";
    PrintError("fix", line);
    // An interrupt outranks failures: the status is 130 even when some files failed before it.
    if (gInterrupted.load()) return kInterrupted;
    return FFailed == 0 ? 0 : 1;
  }

 private:
  // The returned function reads FPlannedNames through this, so it sees every name added so far and
  // must not outlive the run.
  TPlannedName Planned() const {
    if (!FCommand.DryRun) return nullptr;  // the files saved before hold their names on the disk
    return [this](const std::string& path) { return FPlannedNames.contains(path); };
  }

  // Writes the planned values and records what came of it. The path is taken from the result,
  // since a rename may have changed it.
  void Save(const TFixEntry& entry, TFixOutcome& outcome) {
    const TSaveResult result = ApplyFix(entry, FCommand.Settings, &FJournal, FTrack);
    outcome.Path = result.Path;
    outcome.Dropped = result.Dropped;
    if (!result.Saved) outcome.Errors.push_back(result.WriteError);
    if (!result.RenameError.empty()) outcome.Errors.push_back(result.RenameError);
    outcome.Status = result.Saved ? "saved" : "failed";
    ++(result.Saved ? FSaved : FFailed);
    // A file whose tag was saved but whose rename failed counts on both sides: alone it gives "1
    // saved, 0 skipped, 1 failed", the status "saved" and exit status 1.
    if (result.Saved && !result.RenameError.empty()) ++FFailed;
  }

  // Clears the progress line first so that the result does not land on the same terminal row.
  // Errors and dropped items are reported through PrintError in both formats, even where the JSON
  // line is written too.
  void Print(const TFixEntry& entry, const TFixOutcome& outcome) {
    ClearProgress();
    if (FCommand.Json) {
      const std::string line = FixJsonLine(entry, FCommand.Settings, outcome) + "\n";
      std::fwrite(line.data(), 1, line.size(), stdout);
    } else {
      PrintFixText(entry, FCommand.Settings, outcome);
    }
    for (const std::string& error : outcome.Errors) PrintError("fix", error);
    for (const std::string& item : outcome.Dropped)
      PrintError("fix", "'" + outcome.Path + "': dropped " + item);
  }

  void ShowProgress(const std::string& path) {
    const auto now = std::chrono::steady_clock::now();
    // Counted before the early return, so the number shown is right even though most files in a
    // fast run may never be drawn.
    ++FSeen;
    // Redraws at most every 100 ms, so that the terminal does not slow down a run over many small
    // files.
    if (!FProgress || now - FLast < std::chrono::milliseconds(100)) return;
    FLast = now;
    // Pushes out buffered results before the progress line is drawn; otherwise they could appear
    // later, on top of it.
    std::fflush(stdout);
    ShowProgressLine((FCommand.DryRun ? "Planning... " : "Fixing... ") + std::to_string(FSeen) +
                     "  " + std::string(platform::FileNameView(path)));
    FShown = true;
  }
  // Does nothing unless a line was drawn, so a run without progress display never sends a clearing
  // sequence.
  void ClearProgress() {
    if (FShown) ClearProgressLine();
    FShown = false;
  }

  const TFixCommand& FCommand;
  const TJournal FJournal;
  TMP3File FTrack;
  std::unordered_set<std::string> FPlannedNames;
  // FSeen counts the files begun and feeds only the progress line; the others count outcomes for
  // the summary.
  std::size_t FSaved = 0, FPlanned = 0, FSkipped = 0, FFailed = 0, FSeen = 0;
  bool FProgress;
  bool FShown = false;
  std::chrono::steady_clock::time_point FLast{};
};

// Lowering the case first makes "SONG.MP3" match as well.
bool IsMp3Name(std::string_view path) {
  return LowerAscii(platform::ExtensionView(path)) == ".mp3";
}

// Sorts an operand into folder, file or list. The folder test comes first, so a folder called
// "live.mp3" is searched and not taken for a file.
void FixOperand(const std::string& operand, TFixRun& run) {
  if (platform::FolderExists(operand)) {
    // Returning false ends the walk, so Ctrl-C does not have to wait for the rest of a large
    // folder.
    return ForEachMp3File(operand, [&](const std::string& path) {
      run.Fix(path);
      return !gInterrupted.load();
    });
  }
  // A path that does not exist goes to Fix as well, where it gets a plan and a printed result like
  // any other file. Only an existing file without the .mp3 extension is read as a list.
  if (IsMp3Name(operand) || !platform::FileExists(operand)) return run.Fix(operand);
  std::vector<std::string> lines;
  if (const auto error = LoadListFile(operand, lines)) return run.Failed(operand, error.message());
  for (const std::string& line : lines) run.Fix(DecodeListLine(line).FileName);
}

}  // namespace

// Usage errors return before the signal handler is installed, so there is nothing to restore on
// that path.
int RunFix(const TArguments& arguments) {
  TFixCommand command;
  if (const int status = ReadCommand(arguments, command)) return status;
  const struct sigaction previous = CatchInterrupt(OnInterrupt);
  TFixRun run(command);
  for (const std::string& operand : command.Operands) FixOperand(operand, run);
  // Finish reads the interrupt flag, so it runs while the handler is still in place; a Ctrl-C
  // after the last file is then still caught, and the caller's handling returns only afterwards.
  const int status = run.Finish();
  ReleaseInterrupt(previous);
  return status;
}

}  // namespace sorrelwright::cli
