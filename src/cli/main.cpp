// sorrelwright-cli: the command-line front end on the same library as the window.
#include <cstdio>
#include <string>

#include "cli/commands.h"

namespace {

using sorrelwright::cli::Commands;

void PrintUsage(std::FILE* to) {
  std::fprintf(to, "usage: sorrelwright-cli COMMAND [ARGUMENTS...]\n\ncommands:\n");
  for (const auto& command : Commands()) std::fprintf(to, "  %-8s %s\n", command.Name, command.Summary);
  std::fprintf(to,
               "\n'sorrelwright-cli COMMAND --help' describes a command.\n"
               "exit status: 0 success, 1 a failure on some input, 2 a usage error\n");
}

}  // namespace

int main(int argc, char** argv) {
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
  for (const auto& command : Commands()) {
    if (name == command.Name) return command.Run({argv + 2, argv + argc});
  }
  std::fprintf(stderr, "sorrelwright-cli: unknown command '%s'\n", name.c_str());
  PrintUsage(stderr);
  return 2;
}
