#include "cli/commands.h"

namespace sorrelwright::cli {

const std::vector<TCommand>& Commands() {
  static const std::vector<TCommand> commands = {};
  return commands;
}

const TCommand* FindCommand(std::string_view name) {
  for (const auto& command : Commands()) {
    if (name == command.Name) return &command;
  }
  return nullptr;
}

}  // namespace sorrelwright::cli
