// sorrelwright-cli scan: the background search of the window, run from the command line.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "cli/commands.h"
#include "cli/json.h"
#include "library/file_finder.h"
#include "library/list_line.h"
#include "platform/files.h"

namespace sorrelwright::cli {

extern const char* const kScanHelp =
    "usage: sorrelwright-cli scan [FOLDER] [--save] [--format lines|json]\n"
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
    "                  the bytes 0x01 to 0x05 (the default)\n"
    "  --format json   one JSON object a line with the decoded fields FileName,\n"
    "                  Artist, Title, Album, Genre and Track\n"
    "\n"
    "On a terminal, stderr shows the count and the last folder while it runs.\n"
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
};

std::atomic<TFileFinder*> gFinder{nullptr};
std::atomic<bool> gInterrupted{false};

void OnInterrupt(int) {
  gInterrupted.store(true);
  if (TFileFinder* finder = gFinder.load()) finder->Terminate();
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "sorrelwright-cli scan: %s\nTry 'sorrelwright-cli scan --help'.\n",
               message.c_str());
  return 2;
}

// 0 with the options filled, or the exit status of a usage error (-1 for --help).
int ParseOptions(const TArguments& arguments, TScanOptions& options) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
    if (!isOption) {
      if (options.HasFolder) return UsageError("only one folder can be searched");
      options.Folder = argument;
      options.HasFolder = true;
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--save") {
      options.Save = true;
    } else if (argument == "--format" || argument.rfind("--format=", 0) == 0) {
      std::string format;
      if (argument != "--format") {
        format = argument.substr(9);
      } else if (i + 1 < arguments.size()) {
        format = arguments[++i];
      } else {
        return UsageError("--format needs 'lines' or 'json'");
      }
      if (format != "lines" && format != "json")
        return UsageError("unknown format '" + format + "'");
      options.Json = format == "json";
    } else {
      return UsageError("unknown option '" + argument + "'");
    }
  }
  return 0;
}

void ShowProgress(const TFileFinder& finder) {
  const std::string folder = finder.LastFolderCopy();
  // Clears the line, then shows the count and the folder, which may be long; the terminal cuts it.
  std::fprintf(stderr, "\r\x1b[KFound... %d  %s", finder.FoundCount(), folder.c_str());
  std::fflush(stderr);
}

// Waits for the search to end, showing its progress at most ten times a second on a terminal.
void Follow(TFileFinder& finder) {
  if (!::isatty(STDERR_FILENO)) {
    finder.Wait();
    return;
  }
  while (!finder.Done.load() && !finder.Terminated()) {
    ShowProgress(finder);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  finder.Wait();
  std::fprintf(stderr, "\r\x1b[K");
  std::fflush(stderr);
}

void PrintLines(const std::vector<std::string>& lines, bool json) {
  std::string out;
  for (const std::string& line : lines) {
    if (json) {
      const TListItem item = DecodeListLine(line);
      out += "{\"FileName\":" + JsonString(item.FileName) +
             ",\"Artist\":" + JsonString(item.Artist) + ",\"Title\":" + JsonString(item.Title) +
             ",\"Album\":" + JsonString(item.Album) + ",\"Genre\":" + JsonString(item.Genre) +
             ",\"Track\":" + JsonString(item.Track) + "}\n";
    } else {
      out += line;
      out += '\n';
    }
    if (out.size() >= (1 << 16)) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

int RunScan(const TArguments& arguments) {
  TScanOptions options;
  if (const int status = ParseOptions(arguments, options); status != 0) return status;
  if (options.HasFolder) {
    if (options.Folder.empty() || !platform::FolderExists(options.Folder)) {
      std::fprintf(stderr, "sorrelwright-cli scan: no such folder: %s\n", options.Folder.c_str());
      return 1;
    }
    if (options.Folder.back() != '/') options.Folder += '/';
  }

  TFileFinder finder(true, kMask, options.Folder);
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
