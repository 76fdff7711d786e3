// sorrelwright-cli scan: the background search of the window, run from the command line.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "cli/commands.h"
#include "cli/json.h"
#include "cli/options.h"
#include "cli/terminal.h"
#include "library/file_finder.h"
#include "library/list_line.h"
#include "platform/files.h"

namespace sorrelwright::cli {

extern const char* const kScanHelp =
    "usage: sorrelwright-cli scan [FOLDER] [--save] [--format lines|json]\n"
    "       [--codepage NAME]\n"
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
    "  --codepage NAME the code page of ID3v1 texts and of ID3v2 texts stored as\n"
    "                  single bytes: Windows-1252 (the default), Windows-1250,\n"
    "                  Windows-1251, KOI8-R, Shift_JIS, GBK, Big5, EUC-KR, ...\n"
    "\n"
    "On a terminal (not TERM=dumb), stderr shows the count and the last folder\n"
    "while it runs; nothing when stderr is a pipe or a file.\n"
    "Ctrl-C stops the search after the folder it is in and prints what it found.\n"
    "exit status: 0 done, 1 no such folder or LIST.LIST not written, 2 a usage\n"
    "error, 130 stopped by Ctrl-C\n";

namespace {

constexpr const char* kMask = "*.mp3";
constexpr int kInterrupted = 130;  // the shell's status for an end by Ctrl-C

struct TScanOptions {
  std::string Folder;
  bool HasFolder = false;
  bool Save = false;
  bool Json = false;
  TCodePage CodePage;
};

std::atomic<TFileFinder*> gFinder{nullptr};
std::atomic<bool> gInterrupted{false};

void OnInterrupt(int) {
  gInterrupted.store(true);
  if (TFileFinder* finder = gFinder.load()) finder->Terminate();
}

// True with the options filled, or false after a usage error was reported.
bool ParseOptions(const TArguments& arguments, TScanOptions& options) {
  TOptions read = ReadOptions(arguments, {"format", kCodePageOption}, {"save"});
  options.Json = ReadFormat(read, "lines") == TFormat::Json;
  options.CodePage = ReadCodePage(read);
  if (read.Error.empty() && read.Operands.size() > 1)
    read.Error = "only one folder can be searched";
  if (!read.Error.empty()) {
    UsageError("scan", read.Error);
    return false;
  }
  options.Save = read.Has("save");
  options.HasFolder = !read.Operands.empty();
  if (options.HasFolder) options.Folder = read.Operands.front();
  return true;
}

void ShowProgress(const TFileFinder& finder) {
  ShowProgressLine("Found... " + std::to_string(finder.FoundCount()) + "  " +
                   finder.LastFolderCopy());
}

// Waits for the search to end, showing its progress at most ten times a second on a terminal.
void Follow(TFileFinder& finder) {
  if (!ShowsProgress()) {
    finder.Wait();
    return;
  }
  while (!finder.Done.load() && !finder.Terminated()) {
    ShowProgress(finder);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  finder.Wait();
  ClearProgressLine();
}

void PrintLines(const std::vector<std::string>& lines, bool json) {
  std::string out;
  std::size_t leftOut = 0;
  for (const std::string& line : lines) {
    if (!json && !FitsOneTextLine(line)) {
      ++leftOut;
      continue;
    }
    if (json) {
      const TListItem item = DecodeListLine(line);
      out += TJsonObject()
                 .Path("FileName", item.FileName)
                 .Field("Artist", item.Artist)
                 .Field("Title", item.Title)
                 .Field("Album", item.Album)
                 .Field("Genre", item.Genre)
                 .Field("Track", item.Track)
                 .Text();
    } else {
      out += line;
    }
    out += '\n';
    if (out.size() >= (1 << 16)) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  if (leftOut > 0) {
    std::fprintf(stderr,
                 "sorrelwright-cli scan: %zu file(s) with a line break in the path left out; "
                 "--format json lists them\n",
                 leftOut);
  }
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

  TFileFinder finder(true, kMask, options.Folder);
  finder.SetCodePage(options.CodePage);
  gFinder.store(&finder);
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  action.sa_flags = SA_RESETHAND;  // a second Ctrl-C ends the program at once
  sigemptyset(&action.sa_mask);
  struct sigaction previous {};
  ::sigaction(SIGINT, &action, &previous);
  // A Ctrl-C that came while SIGINT was blocked (by whoever started us) arrives now.
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  ::pthread_sigmask(SIG_UNBLOCK, &interrupt, nullptr);
  if (gInterrupted.load()) finder.Terminate();
  finder.Start();
  Follow(finder);
  ::sigaction(SIGINT, &previous, nullptr);
  gFinder.store(nullptr);

  const std::vector<std::string> lines = finder.TakeResults();
  PrintLines(lines, options.Json);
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
