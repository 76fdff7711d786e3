#include "cli/commands.h"

namespace sorrelwright::cli {

int RunShow(const TArguments& arguments);

const std::vector<TCommand>& Commands() {
  static const std::vector<TCommand> commands = {
      {"show", "print the tags and file-name fields of files as JSON lines", RunShow},
  };
  return commands;
}

}  // namespace sorrelwright::cli
