#include "cli/commands.h"

namespace sorrelwright::cli {

int RunScan(const TArguments& arguments);
int RunSave(const TArguments& arguments);
int RunMove(const TArguments& arguments);

const std::vector<TCommand>& Commands() {
  static const std::vector<TCommand> commands = {
      {"scan", "search a folder or every fixed drive for MP3 files and print their list lines",
       RunScan},
      {"save", "rename a file after its tag values and rewrite its tag", RunSave},
      {"move", "move the listed files into Artist/Album folders under a root", RunMove},
  };
  return commands;
}

}  // namespace sorrelwright::cli
