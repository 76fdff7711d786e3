// The subcommands of sorrelwright-cli. Each gets the arguments after its own name and returns
// the exit status: 0 success, 1 a failure on some input, 2 a usage error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sorrelwright::cli {

using TArguments = std::vector<std::string>;

struct TCommand {
  const char* Name;
  const char* Summary;
  int (*Run)(const TArguments& arguments);
  // What 'sorrelwright-cli NAME --help' prints, and the command's section of the manual page: a
  // usage line, a blank line, then what the command does, its options and its output. Plain text,
  // lines shorter than 80 columns, ending in a newline.
  const char* Help = nullptr;
  // Records in the undo journal: once done, the command takes the journal back to its limit.
  bool Records = false;
};

// Every subcommand, in the order the help lists them.
const std::vector<TCommand>& Commands();

// The subcommand called NAME, or nullptr.
const TCommand* FindCommand(std::string_view name);

}  // namespace sorrelwright::cli
