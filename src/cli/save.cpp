// sorrelwright-cli save: the window's Save on one file.
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/options.h"
#include "library/save_track.h"
#include "text/text.h"

namespace sorrelwright::cli {

namespace {

constexpr const char* kSaveUsage =
    "usage: sorrelwright-cli save FILE --artist A --title T [--album B] [--track N] [--year Y]\n"
    "                             [--genre G] [--pattern P] [--no-rename]\n"
    "\n"
    "Renames FILE after the naming pattern (default '%1 - %3 - %0': %0 title, %1 artist,\n"
    "%2 album, %3 track in two digits; a taken name gets ' (n)'; no file is ever replaced),\n"
    "cuts off its ID3v1 trailer and rewrites it with a fresh ID3v2.3 tag of the given values.\n"
    "Prints the path of the file afterwards.\n"
    "\n"
    "  --no-rename  keep the file's name\n";

// The library's message texts end their first line with CR LF; one line suits a terminal.
std::string OneLine(const std::string& message) {
  return ReplaceAll(message, "\r\n", ": ");
}

}  // namespace

int RunSave(const TArguments& arguments) {
  const TOptions options =
      ReadOptions(arguments, {"artist", "title", "album", "track", "year", "genre", "pattern"},
                  {"no-rename", "help"});
  if (options.Has("help")) {
    std::fputs(kSaveUsage, stdout);
    return 0;
  }
  std::string usageError = options.Error;
  if (usageError.empty() && options.Operands.size() != 1) usageError = "needs exactly one FILE";
  if (usageError.empty() && (IsBlank(options.Value("artist")) || IsBlank(options.Value("title")))) {
    usageError = "needs a non-empty --artist and --title";
  }
  if (!usageError.empty()) {
    PrintError("save", usageError);
    std::fputs(kSaveUsage, stderr);
    return 2;
  }

  TSaveRequest request;
  request.Path = options.Operands.front();
  request.NamingPattern = options.Value("pattern", kDefaultNamingFormat);
  request.Rename = !options.Has("no-rename");
  request.Fields = {.Title = options.Value("title"),
                    .Artist = options.Value("artist"),
                    .Album = options.Value("album"),
                    .Year = options.Value("year"),
                    .Genre = options.Value("genre"),
                    .Track = options.Value("track")};
  TMP3File track;
  const TSaveResult result = SaveTrack(request, track);
  if (!result.FileFound) {
    PrintError("save", "no file at '" + request.Path + "'");
    return 1;
  }
  if (!result.RenameError.empty()) PrintError("save", OneLine(RenameErrorMessage(result)));
  if (!result.Saved) PrintError("save", OneLine(SaveErrorMessage(result)));
  std::printf("%s\n", result.Path.c_str());
  return result.Saved && result.RenameError.empty() ? 0 : 1;
}

}  // namespace sorrelwright::cli
