// sorrelwright-cli save: the window's Save on one file.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "json.h"
#include "library/save_track.h"
#include "options.h"
#include "text/text.h"

namespace sorrelwright::cli {

// Turns the command line into one TSaveRequest, lets SaveTrack do the work and reports what came
// of it. RunSave gathers usage errors first, so a wrong command line ends before the journal is
// opened or SaveTrack is called. Results then go through PrintResult, which sends messages to
// stderr and the path or a JSON object to stdout. The exit status follows from the list of error
// texts: empty gives 0, otherwise 1.
extern const char* const kSaveHelp =
    "usage: sorrelwright-cli save FILE --artist A --title T [--album B] [--track N]\n"
    "       [--year Y] [--genre G] [--pattern P] [--no-rename] [--keep-pictures]\n"
    "       [--keep-frames] [--v2-codepage NAME] [--format text|json]\n"
    "\n"
    "Rewrites FILE with a fresh ID3v2.3 tag of the given values and without its\n"
    "ID3v1 trailer (a new file takes its place whole, or nothing changes), then\n"
    "renames it after the naming pattern (default '%1 - %3 - %0': %0 title,\n"
    "%1 artist, %2 album, %3 track in two digits; a taken name gets ' (n)'; no file\n"
    "is ever replaced). A FILE that begins with a dash follows '--'. Option values\n"
    "must be valid UTF-8. The new file holds the new tag and the audio alone: the\n"
    "other frames of the old tag (pictures, lyrics, ...), values longer than 64 KiB\n"
    "(kept cut), ID3v2 tags behind the first and the ID3v1, APEv2, Lyrics3v2 and\n"
    "ID3v2 tags behind the audio are dropped and named on stderr.\n"
    "The save is recorded in the undo journal first ('sorrelwright-cli undo').\n"
    "\n"
    "  --no-rename      keep the file's name\n"
    "  --keep-pictures  carry the old tag's pictures (cover art) into the new one\n"
    "  --keep-frames    carry every frame of the old tag the save does not set\n"
    "                 (album artist, disc number, composer, lyrics, ReplayGain,\n"
    "                 pictures, ...) into the new one, converted to ID3v2.3 from\n"
    "                 versions 2.2 and 2.4; a frame ID3v2.3 has no form for is\n"
    "                 dropped and named; a field given empty is left out\n"
    "  --v2-codepage NAME  a kept picture's description stored as single bytes\n"
    "                 (Latin-1 by the standard) is read in this code page and\n"
    "                 written as Unicode\n"
    "  --format text  print the path of the file afterwards (the default)\n"
    "  --format json  print one JSON object: file (FILE as given), path (the\n"
    "                 file afterwards), renamed, saved (the tag was written),\n"
    "                 dropped (what the save dropped, a text each) and errors\n"
    "                 (a list of texts); a path that is no valid UTF-8 has its\n"
    "                 bytes in hexadecimal in file_hex or path_hex as well\n"
    "\n"
    "Failures are also reported on stderr.\n"
    "exit status: 0 renamed as asked and saved, 1 no such file, or the rewrite\n"
    "failed (the file is left as it was, name included), or the rename failed (the\n"
    "file is saved under its old name), 2 a usage error\n";

namespace {

// The library's message texts end their first line with CR LF; one line suits a terminal.
std::string OneLine(const std::string& message) {
  // Only the pair CR LF is matched, so "Cannot save\r\nDisk full" becomes "Cannot save: Disk
  // full", while a lone line feed would stay.
  return ReplaceAll(message, "\r\n", ": ");
}

// Errors and dropped items go to stderr in both formats; the JSON object repeats them, so a script
// needs stdout alone. "renamed" is derived by comparing the two paths: a file that keeps its name
// gives false, whether renaming was off, failed or had nothing to change.
void PrintResult(TFormat format, const std::string& file, const std::string& path, bool saved,
                 const std::vector<std::string>& errors,
                 const std::vector<std::string>& dropped = {}) {
  for (const std::string& error : errors) PrintError("save", error);
  for (const std::string& item : dropped) PrintError("save", "dropped " + item);
  std::string out = path;
  if (format == TFormat::Json) {
    out = TJsonObject()
              .Path("file", file)
              .Path("path", path)
              .Field("renamed", path != file)
              .Field("saved", saved)
              .Field("dropped", dropped)
              .Field("errors", errors)
              .Text();
  }
  // The line break ends both forms, so a JSON result is also one complete line.
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stdout);
}

}  // namespace

int RunSave(const TArguments& arguments) {
  TOptions options = ReadOptions(arguments,
                                 {"artist", "title", "album", "track", "year", "genre", "pattern",
                                  "format", kV2CodePageOption},
                                 {"no-rename", "keep-pictures", "keep-frames"});
  // The format, code page and pattern are read before options.Error is copied below, so that a
  // complaint these readers leave there still counts as a usage error. Moving one of them behind
  // the copy would lose its complaint.
  const TFormat format = ReadFormat(options, "text");
  TMP3File track;
  track.V2CodePage = ReadCodePage(options, kV2CodePageOption);
  const std::string pattern = ReadPattern(options);
  std::string usageError = options.Error;
  // Each check runs only while no error is known, so the first one found is reported: two files
  // and no title give the message about the FILE.
  if (usageError.empty() && options.Operands.size() != 1) usageError = "needs exactly one FILE";
  if (usageError.empty() && (IsBlank(options.Value("artist")) || IsBlank(options.Value("title")))) {
    usageError = "needs a non-empty --artist and --title";
  }
  if (!usageError.empty()) return UsageError("save", usageError);

  TSaveRequest request;
  // front() needs at least one operand, which the check for exactly one has ensured.
  request.Path = options.Operands.front();
  request.NamingPattern = pattern;
  // The option is a negative, the request field a positive: without --no-rename the file is
  // renamed.
  request.Rename = !options.Has("no-rename");
  request.KeepPictures = options.Has("keep-pictures");
  request.KeepFrames = options.Has("keep-frames");
  // The request holds only the address of the journal, so this object has to live until SaveTrack
  // has returned.
  const TJournal journal = TJournal::ForUser();
  request.Journal = &journal;
  // Designated initializers must stand in the order in which the struct declares its members, so
  // these lines can't be sorted freely.
  request.Fields = {.Title = options.Value("title"),
                    .Artist = options.Value("artist"),
                    .Album = options.Value("album"),
                    .Year = options.Value("year"),
                    .Genre = options.Value("genre"),
                    .Track = options.Value("track")};
  // The track brings along the code page chosen with --v2-codepage; it has to be set before this
  // call.
  const TSaveResult result = SaveTrack(request, track);
  if (!result.FileFound) {
    // Text output names no path for a file that is not there; JSON says what became of it.
    const std::string error = "no file at '" + request.Path + "'";
    // Passing the same path twice makes "renamed" false; "saved" is false too and "dropped" stays
    // empty.
    if (format == TFormat::Json) {
      PrintResult(format, request.Path, request.Path, false, {error});
    } else {
      // PrintResult would print the path on stdout in text form, so only the error is reported
      // here.
      PrintError("save", error);
    }
    return 1;
  }
  std::vector<std::string> errors;
  // A rename can fail after the tag was written. Then Saved is true, this text is the only error,
  // and the status is 1 although the file has its new tag.
  if (!result.RenameError.empty()) errors.push_back(OneLine(RenameErrorMessage(result)));
  if (!result.Saved) errors.push_back(OneLine(SaveErrorMessage(result)));
  PrintResult(format, request.Path, result.Path, result.Saved, errors, result.Dropped);
  // Dropped items are notices, not errors: a save that loses old frames but does what was asked
  // still returns 0.
  return errors.empty() ? 0 : 1;
}

}  // namespace sorrelwright::cli
