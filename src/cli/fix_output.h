// What sorrelwright-cli fix prints of each file: a block of text for a person, a JSON line for a
// program.
#pragma once

#include <string>
#include <vector>

#include "library/fix_plan.h"

namespace sorrelwright::cli {

// What became of one file.
struct TFixOutcome {
  const char* Status = "planned";  // "planned", "skipped", "saved" or "failed"
  std::string Path;                // where the file is afterwards
  std::vector<std::string> Dropped;
  std::vector<std::string> Errors;
};

// The file's name, the name it gets, and a line for each field that changes, to stdout.
void PrintFixText(const TFixEntry& entry, const TFixSettings& settings, const TFixOutcome& outcome);
// The file as one JSON object, without a line end.
std::string FixJsonLine(const TFixEntry& entry, const TFixSettings& settings,
                        const TFixOutcome& outcome);

}  // namespace sorrelwright::cli
