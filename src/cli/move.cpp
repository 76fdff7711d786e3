// sorrelwright-cli move: the mover over a saved list of list lines.
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/options.h"
#include "library/list_line.h"
#include "library/mover.h"
#include "platform/files.h"
#include "text/text.h"

namespace sorrelwright::cli {

namespace {

constexpr const char* kMoveUsage =
    "usage: sorrelwright-cli move --root DIR [--layout artist|genre] [--min N] [--list FILE] "
    "[--dry-run]\n"
    "\n"
    "Moves every file of the list into DIR/Artist/Album (or DIR/Genre/Artist/Album with\n"
    "--layout genre). Runs of consecutive entries of one artist form a group; a group of fewer\n"
    "than N entries (default 3) goes into the folder 'Other'. A taken name gets ' (n)' before its\n"
    "extension; no file is ever replaced.\n"
    "\n"
    "  --list FILE  the list of list lines (default LIST.LIST in the working folder)\n"
    "  --dry-run    print the plan and touch nothing\n"
    "\n"
    "The plan (or, without --dry-run, each move done) is printed one per line, fields separated\n"
    "by tabs: 'mkdir FOLDER', 'move SOURCE TARGET', 'error SOURCE TARGET REASON'. Failures go to\n"
    "stderr; the exit status is 1 when any file could not be moved.\n";

void PrintAction(std::FILE* to, std::string_view kind, const std::string& source,
                 const std::string& target, const std::string& reason = {}) {
  std::fprintf(to, "%.*s", static_cast<int>(kind.size()), kind.data());
  if (!source.empty()) std::fprintf(to, "\t%s", source.c_str());
  std::fprintf(to, "\t%s", target.c_str());
  if (!reason.empty()) std::fprintf(to, "\t%s", reason.c_str());
  std::fprintf(to, "\n");
}

void PrintPlan(const TMovePlan& plan) {
  for (const TMoveAction& action : plan.Actions) {
    switch (action.Kind) {
      case TMoveActionKind::CreateFolder:
        PrintAction(stdout, "mkdir", {}, action.Target);
        break;
      case TMoveActionKind::MoveFile:
        PrintAction(stdout, "move", action.Source, action.Target);
        break;
      case TMoveActionKind::ReportError:
        PrintAction(stdout, "error", action.Source, action.Target, action.Error);
        break;
    }
  }
}

// Reads the settings; 0 when they are sound, else the exit status.
int ReadSettings(const TOptions& options, TMoveSettings& settings) {
  if (!options.Error.empty() || !options.Operands.empty() || !options.Values.contains("root")) {
    PrintError("move",
               !options.Error.empty() ? options.Error : "needs --root DIR and no other operands");
    return 2;
  }
  settings.Root = options.Value("root");
  const std::string layout = options.Value("layout", "artist");
  if (layout != "artist" && layout != "genre") {
    PrintError("move", "--layout is 'artist' or 'genre'");
    return 2;
  }
  settings.Layout = layout == "genre" ? TMoveLayout::GenreArtistAlbum : TMoveLayout::ArtistAlbum;
  const auto minimum = ParseInt32(options.Value("min", "3"));
  if (!minimum) {
    PrintError("move", "--min needs a whole number");
    return 2;
  }
  settings.MinFilesInFolder = *minimum;
  if (!platform::FolderExists(settings.Root)) {
    PrintError("move", "'" + settings.Root + "' is no folder");
    return 1;
  }
  return 0;
}

}  // namespace

int RunMove(const TArguments& arguments) {
  const TOptions options =
      ReadOptions(arguments, {"root", "layout", "min", "list"}, {"dry-run", "help"});
  if (options.Has("help")) {
    std::fputs(kMoveUsage, stdout);
    return 0;
  }
  TMoveSettings settings;
  if (const int status = ReadSettings(options, settings)) {
    if (status == 2) std::fputs(kMoveUsage, stderr);
    return status;
  }
  const std::string listPath = options.Value("list", kListFileName);
  std::vector<std::string> lines;
  if (const auto error = LoadListFile(listPath, lines)) {
    PrintError("move", "cannot read '" + listPath + "': " + error.message());
    return 1;
  }
  std::vector<TListItem> items;
  items.reserve(lines.size());
  for (const std::string& line : lines) items.push_back(DecodeListLine(line));

  const TMovePlan plan = PlanMoves(items, settings);
  if (options.Has("dry-run")) {
    PrintPlan(plan);
    return 0;
  }
  TMoveCallbacks callbacks;
  callbacks.Failed = [](const TMoveError& error) {
    PrintAction(stderr, "error", error.Source, error.Target, error.Error);
  };
  callbacks.Moved = [](const TMoveAction& action) {
    PrintAction(stdout, "move", action.Source, action.Target);
  };
  return PerformMoves(plan, callbacks).Failed == 0 ? 0 : 1;
}

}  // namespace sorrelwright::cli
