/*
 * Ties each subcommand name to its run function, its help text and its journal flag in one table,
 * which name lookup walks in order; the functions and texts are only declared here and must be
 * defined elsewhere with external linkage.
 */
#include "commands.h"

namespace sorrelwright::cli {

int RunShow(const TArguments& arguments);
int RunScan(const TArguments& arguments);
int RunSave(const TArguments& arguments);
int RunFix(const TArguments& arguments);
int RunMove(const TArguments& arguments);
int RunUndo(const TArguments& arguments);
extern const char* const kShowHelp;
extern const char* const kScanHelp;
extern const char* const kSaveHelp;
extern const char* const kFixHelp;
extern const char* const kMoveHelp;
extern const char* const kUndoHelp;

const std::vector<TCommand>& Commands() {
  // Built on the first call and never changed, so the pointers FindCommand hands out stay valid.
  // Entries without a final true keep Records false.
  static const std::vector<TCommand> commands = {
      {"show", "print the tags and file-name fields of files as JSON lines", RunShow, kShowHelp},
      {"scan", "search a folder or every fixed drive for MP3 files and print their list lines",
       RunScan, kScanHelp},
      {"save", "rename a file after its tag values and rewrite its tag", RunSave, kSaveHelp, true},
      {"fix", "propose the best value of every field for many files, and save them", RunFix,
       kFixHelp, true},
      {"move", "move the listed files into Artist/Album folders under a root", RunMove, kMoveHelp,
       true},
      {"undo", "list the recorded saves and moves, or undo one of them", RunUndo, kUndoHelp, true},
  };
  return commands;
}

const TCommand* FindCommand(std::string_view name) {
  for (const auto& command : Commands()) {
    // The string_view comparison matches the whole name, case included.
    if (name == command.Name) return &command;
  }
  return nullptr;
}

}  // namespace sorrelwright::cli
