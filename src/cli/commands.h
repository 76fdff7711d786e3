// The subcommands of sorrelwright-cli. Each gets the arguments after its own name and returns
// the exit status: 0 success, 1 a failure on some input, 2 a usage error.
#pragma once

#include <string>
#include <vector>

namespace sorrelwright::cli {

using TArguments = std::vector<std::string>;

struct TCommand {
  const char* Name;
  const char* Summary;
  int (*Run)(const TArguments& arguments);
};

// Every subcommand, in the order the help lists them.
const std::vector<TCommand>& Commands();

}  // namespace sorrelwright::cli
