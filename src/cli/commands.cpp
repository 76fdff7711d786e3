#include "cli/commands.h"

namespace sorrelwright::cli {

int RunShow(const TArguments& arguments);

const std::vector<TCommand>& Commands() {
  static const std::vector<TCommand> commands = {
      {"show", "print the tags and file-name fields of files as JSON lines", RunShow},
  };
  return commands;
}

const TCommand* FindCommand(std::string_view name) {
  for (const auto& command : Commands()) {
    if (name == command.Name) return &command;
  }
  return nullptr;
}

}  // namespace sorrelwright::cli
