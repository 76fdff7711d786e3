// sorrelwright-cli move: the mover over a saved list of list lines.
#include <chrono>
#include <cstdio>
#include <string>

#include "commands.h"
#include "json.h"
#include "library/list_line.h"
#include "library/list_order.h"
#include "library/list_reread.h"
#include "library/move_layout.h"
#include "library/mover.h"
#include "options.h"
#include "platform/file_queries.h"
#include "terminal.h"
#include "text/text.h"

namespace sorrelwright::cli {

namespace {

// The synopsis must stay the first paragraph, closed by a blank line, because UsageError prints
// just that part. The default of 3 named here is the fallback in ReadSettings, so change both
// together.
constexpr const char* kMoveUsage =
    "usage: sorrelwright-cli move --root DIR [--layout artist|genre] [--min N]\n"
    "       [--list FILE] [--codepage NAME] [--v2-codepage NAME] [--dry-run]\n"
    "       [--format text|json]\n"
    "\n"
    "Moves every file of the list into DIR/Artist/Album (or DIR/Genre/Artist/Album\n"
    "with --layout genre). The list is sorted first by artist, album, track and\n"
    "title, as the window sorts it. The entries of one artist form a group (artists\n"
    "that differ only in letter case or surrounding spaces are one artist, named as\n"
    "the first of them in the list); a group of fewer than N entries (default 3)\n"
    "goes into the folder 'Other'. A taken name gets ' (n)' before its extension;\n"
    "no file is ever replaced. Only regular files whose names end in '.mp3' (any\n"
    "case) are moved: a symbolic link or any other file is reported ('a link',\n"
    "'not an MP3 file') and left where it is. Below DIR no symbolic link is\n"
    "followed. Afterwards each folder a moved file left that is empty then is\n"
    "removed (never DIR or a folder above it); 'undo' makes it again.\n"
    "\n"
    "  --list FILE    the list of list lines (default LIST.LIST in the working\n"
    "                 folder)\n"
    "  --codepage NAME  read the tags of the listed files again, their ID3v1\n"
    "                 texts in this code page (as 'scan --codepage' does),\n"
    "                 instead of taking the fields the list holds\n"
    "  --v2-codepage NAME  the same, their ID3v2 texts stored as single bytes\n"
    "                 read in this code page instead of Latin-1\n"
    "  --dry-run      print the plan and touch nothing\n"
    "  --format text  one action a line, fields separated by tabs (the default)\n"
    "  --format json  one JSON object a line: action, and source, target, error\n"
    "                 as the action has them; a path that is no valid UTF-8 has its\n"
    "                 bytes in hexadecimal in source_hex or target_hex as well\n"
    "\n"
    "The plan (or, without --dry-run, each move done) is printed one action a line:\n"
    "'mkdir FOLDER', 'move SOURCE TARGET', 'error SOURCE TARGET REASON'. A file\n"
    "that could not be moved is reported on stderr as an 'error' line, and in JSON\n"
    "also on stdout; the run goes on with the next file.\n"
    "On a terminal (not TERM=dumb), stderr shows the entries done and the artist\n"
    "while it runs; nothing when stderr is a pipe or a file.\n"
    "exit status: 0 every file moved (or planned), 1 a file could not be moved, the\n"
    "root is no folder or the list cannot be read, 2 a usage error\n";

// Writes actions and errors as lines of the chosen format. The public overloads pick the stream
// and the word for the action; the private ones build the line. Printing changes FLine even though
// the methods are const, so two threads must not share a printer.
class TActionPrinter {
 public:
  explicit TActionPrinter(TFormat format) : FFormat(format) {}

  void Print(const TMoveAction& action) const {
    switch (action.Kind) {
      case TMoveActionKind::CreateFolder:
        // A new folder has no source; the empty one leaves out the column in text and the key in
        // JSON.
        Print(stdout, "mkdir", {}, action.Target);
        break;
      case TMoveActionKind::MoveFile:
        Print(stdout, "move", action.Source, action.Target);
        break;
      case TMoveActionKind::ReportError:
        Print(stdout, "error", action.Source, action.Target, action.Error);
        break;
    }
  }
  // A failure during the run goes to stderr as tab-separated text in both formats. JSON adds an
  // object on stdout, so that a program reading only stdout learns of it too. An error action from
  // a plan takes the other overload and goes to stdout alone.
  void Print(const TMoveError& error) const {
    if (FFormat == TFormat::Json) Print(stdout, "error", error.Source, error.Target, error.Error);
    WriteText(stderr, "error", error.Source, error.Target, error.Error);
  }

 private:
  void Print(std::FILE* to, std::string_view kind, const std::string& source,
             const std::string& target, const std::string& reason = {}) const {
    if (FFormat == TFormat::Plain) {
      WriteText(to, kind, source, target, reason);
      return;
    }
    TJsonObject object;
    object.Field("action", kind);
    if (!source.empty()) object.Path("source", source);
    object.Path("target", target);
    if (!reason.empty()) object.Field("error", reason);
    // The line end is added before writing, so that object and line end go out in one call.
    const std::string line = object.Text() + "\n";
    std::fwrite(line.data(), 1, line.size(), to);
  }
  // One write a line, also on stderr, which has no buffer; the line's memory is reused.
  void WriteText(std::FILE* to, std::string_view kind, const std::string& source,
                 const std::string& target, const std::string& reason) const {
    // assign replaces the old text but keeps the memory. The columns are kind, source, target and
    // reason, with no tab for an empty source or reason: a "mkdir" line has two columns, a "move"
    // line three.
    FLine.assign(kind);
    if (!source.empty()) (FLine += '\t') += source;
    (FLine += '\t') += target;
    if (!reason.empty()) (FLine += '\t') += reason;
    FLine += '\n';
    std::fwrite(FLine.data(), 1, FLine.size(), to);
  }
  // Mutable because RunMove holds the printer as const.
  mutable std::string FLine;
  TFormat FFormat;
};

// "Moving... 120/2000  Artist" on stderr while the run goes, at most ten times a second, and
// only where ShowsProgress says a person watches.
class TMoveProgress {
 public:
  // Whether to show anything is decided once, here; when it is off, Show returns without drawing
  // and Clear has nothing to wipe.
  explicit TMoveProgress(std::size_t total) : FTotal(total), FOn(ShowsProgress()) {}
  ~TMoveProgress() { Clear(); }
  TMoveProgress(const TMoveProgress&) = delete;
  TMoveProgress& operator=(const TMoveProgress&) = delete;

  // Copies the name, so the view need only last for the call. It appears with the next line drawn.
  void SetArtist(std::string_view artist) { FArtist = artist; }
  void Show(std::size_t done) {
    const auto now = std::chrono::steady_clock::now();
    // Calls less than 100 ms after the last drawn line are dropped: of calls at 0, 40 and 120 ms,
    // the first and third draw. FLast moves only when a line is drawn, so frequent calls cannot
    // put off the next one for ever.
    if (!FOn || now - FLast < std::chrono::milliseconds(100)) return;
    FLast = now;
    ShowProgressLine("Moving... " + std::to_string(done) + "/" + std::to_string(FTotal) + "  " +
                     FArtist);
    FShown = true;
  }
  // Takes the line away before other output.
  void Clear() {
    // Writes nothing unless a line is standing, so it can be called before every output, even with
    // progress off.
    if (FShown) ClearProgressLine();
    FShown = false;
  }

 private:
  std::size_t FTotal;
  bool FOn;
  bool FShown = false;
  std::string FArtist;
  std::chrono::steady_clock::time_point FLast{};
};

// Reads the settings; 0 when they are sound, else the exit status.
int ReadSettings(const TOptions& options, TMoveSettings& settings) {
  // Errors that ReadFormat and ReadCodePage left in the options surface here, so those must run
  // first. An option error goes before the missing root: reading stops at a bad option, and --root
  // may simply come after it.
  if (!options.Error.empty() || !options.Operands.empty() || !options.Values.contains("root")) {
    return UsageError(
        "move", !options.Error.empty() ? options.Error : "needs --root DIR and no other operands");
  }
  settings.Root = options.Value("root");
  if (options.Values.contains("layout")) {
    const auto layout = MoveLayoutOfWord(options.Value("layout"));
    if (!layout) return UsageError("move", "--layout is 'artist' or 'genre'");
    settings.Layout = *layout;
  }
  // The default goes through the same parser as a given value. Text it does not accept ends as a
  // usage error, status 2.
  const auto minimum = ParseInt32(options.Value("min", "3"));
  if (!minimum) {
    return UsageError("move", "--min needs a whole number");
  }
  settings.MinFilesInFolder = *minimum;
  // A root that is no folder is a failure of the run, not of the command line: status 1, without
  // the usage lines.
  if (!platform::FolderExists(settings.Root)) {
    PrintError("move", "'" + settings.Root + "' is no folder");
    return 1;
  }
  return 0;
}

}  // namespace

extern const char* const kMoveHelp = kMoveUsage;

// Goes from options to settings, list lines, items and plan, then either prints the plan or
// performs it. Each step that can fail returns its exit status before PerformMoves is reached.
int RunMove(const TArguments& arguments) {
  // Not const, because the readers below record their errors in it.
  TOptions options = ReadOptions(
      arguments, {"root", "layout", "min", "list", "format", kCodePageOption, kV2CodePageOption},
      {"dry-run"});
  const TActionPrinter printer(ReadFormat(options, "text"));
  // Either option alone causes the reread; the one not given then stands at its default code page.
  const bool reread =
      options.Values.contains(kCodePageOption) || options.Values.contains(kV2CodePageOption);
  const TCodePage codePage = ReadCodePage(options);
  const TCodePage v2CodePage = ReadCodePage(options, kV2CodePageOption);
  TMoveSettings settings;
  if (const int status = ReadSettings(options, settings)) return status;
  const std::string listPath = options.Value("list", kListFileName);
  std::vector<std::string> lines;
  if (const auto error = LoadListFile(listPath, lines)) {
    PrintError("move", "cannot read '" + listPath + "': " + error.message());
    return 1;
  }
  // Must come before the sort, which has to work on the fields as read again.
  if (reread) RereadListLines(lines, codePage, v2CodePage);
  // Sorted before planning, because the order counts there: a group takes its name from the first
  // of its entries.
  SortListLines(lines);
  std::vector<TListItem> items;
  items.reserve(lines.size());
  for (const std::string& line : lines) items.push_back(DecodeListLine(line));
  // Each copy is let go once the next has been made, so that its memory serves the next step.
  lines = {};
  const TMovePlan plan = PlanMoves(items, settings);
  // From here on the plan has to stand on its own, without referring to the items.
  items = {};
  // Returns before the journal is opened or the progress line is set up.
  if (options.Has("dry-run")) {
    for (const TMoveAction& action : plan.Actions) printer.Print(action);
    return 0;
  }
  // The callbacks hold this by reference, so it must outlive PerformMoves. Its destructor wipes
  // the last line on return.
  TMoveProgress progress(plan.LineCount);
  TMoveCallbacks callbacks;
  // The progress line goes first, since stdout and stderr may share one terminal and the message
  // would otherwise run into it.
  callbacks.Failed = [&](const TMoveError& error) {
    progress.Clear();
    printer.Print(error);
  };
  callbacks.Moved = [&](const TMoveAction& action) {
    progress.Clear();
    printer.Print(action);
  };
  callbacks.ArtistChanged = [&](std::string_view artist) { progress.SetArtist(artist); };
  callbacks.Progress = [&](std::size_t done) { progress.Show(done); };
  const TJournal journal = TJournal::ForUser();
  // One failure is enough for status 1: with 2 of 500 files failed, the other 498 stay moved.
  return PerformMoves(plan, callbacks, &journal).Failed == 0 ? 0 : 1;
}

}  // namespace sorrelwright::cli
