// Reading the options of a subcommand: "--name value", "--name=value", flags, and the rest.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"

namespace sorrelwright::cli {

struct TOptions {
  std::map<std::string, std::string, std::less<>> Values;  // by name without "--"; last one wins
  std::set<std::string, std::less<>> Flags;
  std::vector<std::string> Operands;  // everything else, and all after "--"
  std::string Error;                  // not empty: the arguments could not be read

  bool Has(std::string_view flag) const { return Flags.contains(flag); }
  // The value of an option, or `fallback` when it was not given.
  std::string Value(std::string_view name, std::string_view fallback = {}) const;
};

// `valued` names options that take a value, `flags` those that do not (without "--").
TOptions ReadOptions(const TArguments& arguments, const std::set<std::string_view>& valued,
                     const std::set<std::string_view>& flags);
// Prints "sorrelwright-cli COMMAND: message" to stderr.
void PrintError(std::string_view command, std::string_view message);

}  // namespace sorrelwright::cli
