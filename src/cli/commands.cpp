#include "cli/commands.h"

namespace sorrelwright::cli {

int RunMove(const TArguments& arguments);
int RunSave(const TArguments& arguments);

const std::vector<TCommand>& Commands() {
  static const std::vector<TCommand> commands = {
      {"save", "rename a file after its tag values and rewrite its tag", RunSave},
      {"move", "move the listed files into Artist/Album folders under a root", RunMove},
  };
  return commands;
}

}  // namespace sorrelwright::cli
