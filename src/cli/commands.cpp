#include "cli/commands.h"

namespace sorrelwright::cli {

const std::vector<TCommand>& Commands() {
  static const std::vector<TCommand> commands = {};
  return commands;
}

}  // namespace sorrelwright::cli
