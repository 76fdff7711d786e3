// sorrelwright-cli scan: the background search of the window, run from the command line.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "json.h"
#include "library/file_finder.h"
#include "library/list_line.h"
#include "options.h"
#include "platform/file_queries.h"
#include "terminal.h"

namespace sorrelwright::cli {

extern const char* const kScanHelp =
    "usage: sorrelwright-cli scan [FOLDER] [--save] [--format lines|json] [--jobs N]\n"
    "       [--codepage NAME] [--v2-codepage NAME]\n"
    "\n"
    "Searches FOLDER, or every fixed drive without one, for \"*.mp3\" files in any\n"
    "letter case and prints one list line per file, in the order found: depth\n"
    "first, each folder's files before its sub-folders, names sorted ignoring\n"
    "case. Hidden folders, links to folders and other file systems are not entered.\n"
    "\n"
    "  --save          also write the lines to LIST.LIST in the working folder,\n"
    "                  when the search ran to its end and found a file\n"
    "  --format lines  the list lines as they are: the path and the fields\n"
    "                  artist, title, album, genre and track, each after one of\n"
    "                  the bytes 0x01 to 0x05 (the default); a file whose path\n"
    "                  holds a line break is left out, and counted on stderr\n"
    "  --format json   one JSON object a line with the decoded fields FileName,\n"
    "                  Artist, Title, Album, Genre and Track; a FileName that is\n"
    "                  no valid UTF-8 has its bytes in FileName_hex as well\n"
    "  --codepage NAME the code page of ID3v1 texts: Windows-1252 (the default),\n"
    "                  Windows-1250, Windows-1251, KOI8-R, Shift_JIS, GBK, Big5,\n"
    "                  EUC-KR, ...\n"
    "  --v2-codepage NAME read the ID3v2 texts stored as single bytes (Latin-1 by\n"
    "                  the standard) in this code page instead\n"
    "  --jobs N        read N files at a time (1: one after another); without it,\n"
    "                  a number that suits the processors and the disk\n"
    "\n"
    "Each line is printed as soon as the lines before it are. A file whose path\n"
    "holds one of the bytes 0x01 to 0x05 is never printed or saved (its line\n"
    "would name another file), and is counted on stderr. Named pipes, devices\n"
    "and sockets are passed over.\n"
    "\n"
    "On a terminal (not TERM=dumb), stderr shows the count and the last folder\n"
    "while it runs; nothing when stderr is a pipe or a file.\n"
    "Ctrl-C stops the search after the folder it is in and prints what it found.\n"
    "exit status: 0 done, 1 no such folder or LIST.LIST not written, 2 a usage\n"
    "error, 130 stopped by Ctrl-C\n";

namespace {

constexpr int kInterrupted = 130;  // the shell's status for an end by Ctrl-C

struct TScanOptions {
  std::string Folder;
  bool HasFolder = false;
  bool Save = false;
  bool Json = false;
  TCodePage CodePage;
  TCodePage V2CodePage;
  int Jobs = 0;  // 0: from the machine
};

// Lines taken from the search at once, at most (unless the search is faster than the output),
// and how long the output waits for that many before it prints what it has.
constexpr std::size_t kBatchLines = 256;
constexpr std::chrono::milliseconds kBatchWait{10};
// Lines the search may hold for the output without --save; it pauses when they are not taken.
constexpr std::size_t kBacklogLines = 4096;

std::atomic<TFileFinder*> gFinder{nullptr};
std::atomic<bool> gInterrupted{false};

void OnInterrupt(int) {
  gInterrupted.store(true);
  if (TFileFinder* finder = gFinder.load()) finder->Terminate();
}

// True with the options filled, or false after a usage error was reported.
bool ParseOptions(const TArguments& arguments, TScanOptions& options) {
  TOptions read =
      ReadOptions(arguments, {"format", "jobs", kCodePageOption, kV2CodePageOption}, {"save"});
  options.Json = ReadFormat(read, "lines") == TFormat::Json;
  options.CodePage = ReadCodePage(read);
  options.V2CodePage = ReadCodePage(read, kV2CodePageOption);
  if (read.Error.empty() && read.Operands.size() > 1)
    read.Error = "only one folder can be searched";
  if (read.Error.empty() && read.Values.contains("jobs")) {
    const std::string jobs = read.Value("jobs");
    const bool digits = !jobs.empty() && jobs.size() <= 3 &&
                        jobs.find_first_not_of("0123456789") == std::string::npos;
    options.Jobs = digits ? std::stoi(jobs) : 0;
    if (options.Jobs < 1 || options.Jobs > 256)
      read.Error = "--jobs takes a whole number from 1 to 256";
  }
  if (!read.Error.empty()) {
    UsageError("scan", read.Error);
    return false;
  }
  options.Save = read.Has("save");
  options.HasFolder = !read.Operands.empty();
  if (options.HasFolder) options.Folder = read.Operands.front();
  return true;
}

// The count and the last folder on one line of stderr, at most ten times a second. `count` is
// what the search has found: the lines taken from it and those it still holds.
class TProgress {
 public:
  explicit TProgress(bool shown) : FShown(shown) {}
  void Show(const TFileFinder& finder, std::size_t taken) {
    const auto now = std::chrono::steady_clock::now();
    if (!FShown || now < FNext) return;
    FNext = now + std::chrono::milliseconds(100);
    const std::size_t count = taken + static_cast<std::size_t>(finder.FoundCount());
    ShowProgressLine("Found... " + std::to_string(count) + "  " + finder.LastFolderCopy());
    FVisible = true;
  }
  // Takes the line away, before output that may go to the same terminal.
  void Clear() {
    if (!FVisible) return;
    ClearProgressLine();
    FVisible = false;
    FNext = {};
  }

 private:
  bool FShown;
  bool FVisible = false;
  std::chrono::steady_clock::time_point FNext{};
};

// Prints lines as they come, and counts those it leaves out.
class TPrinter {
 public:
  explicit TPrinter(bool json) : FJson(json) {}

  void Add(const std::string& line) {
    // One pass tells the usual line; the others are looked at again for what is wrong.
    if (!IsWritableListLine(line)) {
      if (!SeparatorsInPlace(line)) {
        ++FSeparatorPaths;  // split, the line would name another file
        return;
      }
      if (!FJson) {
        ++FBrokenPaths;  // a line break, which JSON can hold
        return;
      }
    }
    if (FJson) {
      const TListItem item = DecodeListLine(line);
      FOut += TJsonObject()
                  .Path("FileName", item.FileName)
                  .Field("Artist", item.Artist)
                  .Field("Title", item.Title)
                  .Field("Album", item.Album)
                  .Field("Genre", item.Genre)
                  .Field("Track", item.Track)
                  .Text();
    } else {
      FOut += line;
    }
    FOut += '\n';
    if (FOut.size() >= (1 << 16)) Flush();
  }

  bool HasOutput() const { return !FOut.empty(); }

  void Flush() {
    std::fwrite(FOut.data(), 1, FOut.size(), stdout);
    std::fflush(stdout);
    FOut.clear();
  }

  void ReportLeftOut() const {
    if (FBrokenPaths > 0) {
      std::fprintf(stderr,
                   "sorrelwright-cli scan: %zu file(s) with a line break in the path left out; "
                   "--format json lists them\n",
                   FBrokenPaths);
    }
    if (FSeparatorPaths > 0) {
      std::fprintf(stderr,
                   "sorrelwright-cli scan: %zu file(s) with a byte 0x01 to 0x05 in the path "
                   "left out\n",
                   FSeparatorPaths);
    }
  }

 private:
  bool FJson;
  std::string FOut;
  std::size_t FBrokenPaths = 0;
  std::size_t FSeparatorPaths = 0;
};

// Prints the lines as the search finds them, until it ends; with `kept`, keeps them there too.
void Stream(TFileFinder& finder, bool json, std::vector<std::string>* kept) {
  TPrinter printer(json);
  TProgress progress(ShowsProgress());
  std::vector<std::string> batch;
  std::size_t taken = 0;
  progress.Show(finder, taken);
  for (bool more = true; more;) {
    batch.clear();
    more = finder.TakeLines(batch, kBatchLines, kBatchWait);
    taken += batch.size();
    for (const std::string& line : batch) printer.Add(line);
    if (printer.HasOutput()) {
      progress.Clear();
      printer.Flush();
    }
    if (kept != nullptr) std::move(batch.begin(), batch.end(), std::back_inserter(*kept));
    if (more) progress.Show(finder, taken);
  }
  progress.Clear();
  finder.Wait();
  printer.ReportLeftOut();
}

}  // namespace

int RunScan(const TArguments& arguments) {
  TScanOptions options;
  if (!ParseOptions(arguments, options)) return 2;
  if (options.HasFolder) {
    if (options.Folder.empty() || !platform::FolderExists(options.Folder)) {
      std::fprintf(stderr, "sorrelwright-cli scan: no such folder: %s\n", options.Folder.c_str());
      return 1;
    }
    if (options.Folder.back() != '/') options.Folder += '/';
  }

  TFileFinder finder(true, std::string(kMp3Mask), options.Folder);
  finder.SetCodePage(options.CodePage);
  finder.SetV2CodePage(options.V2CodePage);
  finder.SetJobs(options.Jobs);
  // Without --save the lines are printed and let go; with it they are kept for LIST.LIST.
  if (!options.Save) finder.SetBacklog(kBacklogLines);
  gFinder.store(&finder);
  const struct sigaction previous = CatchInterrupt(OnInterrupt);
  if (gInterrupted.load()) finder.Terminate();
  finder.Start();
  std::vector<std::string> lines;
  Stream(finder, options.Json, options.Save ? &lines : nullptr);
  ReleaseInterrupt(previous);
  gFinder.store(nullptr);
  if (gInterrupted.load()) return kInterrupted;
  // As in the window, only a finished search with at least one line replaces the saved list.
  if (options.Save && !lines.empty()) {
    if (const auto error = SaveListFile(kListFileName, lines)) {
      std::fprintf(stderr, "sorrelwright-cli scan: cannot write %s: %s\n", kListFileName,
                   error.message().c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace sorrelwright::cli
