#include "cli/commands.h"

namespace sorrelwright::cli {

int RunScan(const TArguments& arguments);

const std::vector<TCommand>& Commands() {
  static const std::vector<TCommand> commands = {
      {"scan", "search a folder or every fixed drive for MP3 files and print their list lines",
       RunScan},
  };
  return commands;
}

}  // namespace sorrelwright::cli
