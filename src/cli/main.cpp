// sorrelwright-cli: the command-line front end on the same library as the window.
#include <cstdio>
#include <string>

#include "commands.h"
#include "library/journal.h"
#include "usage.h"

namespace {

using sorrelwright::cli::TArguments;

// A --help among a command's options (a "--" ends them, so a file may be called --help).
bool AsksForHelp(const TArguments& arguments) {
  for (const auto& argument : arguments) {
    if (argument == "--") return false;
    if (argument == "--help") return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace sorrelwright::cli;
  if (argc < 2) {
    PrintUsage(stderr);
    return 2;
  }
  const std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintUsage(stdout);
    return 0;
  }
  if (name == "--version") {
    std::printf("sorrelwright-cli %s\n", SW_VERSION);
    return 0;
  }
  if (name == "--man") {  // not listed: the build writes the manual page with it
    PrintManPage(stdout);
    return 0;
  }
  const TCommand* command = FindCommand(name);
  if (command == nullptr) {
    std::fprintf(stderr, "sorrelwright-cli: unknown command '%s'\n", name.c_str());
    PrintUsage(stderr);
    return 2;
  }
  const TArguments arguments(argv + 2, argv + argc);
  if (command->Help != nullptr && AsksForHelp(arguments)) {
    std::fputs(command->Help, stdout);
    return 0;
  }
  const int status = command->Run(arguments);
  // Its output is out: the trim of a full journal delays no report.
  std::fflush(stdout);
  if (command->Records) sorrelwright::TJournal::ForUser().TrimPastLimit();
  return status;
}
