// Reading the options of a subcommand: "--name value", "--name=value", flags, and the rest.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "text/code_page.h"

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

// `valued` names options that take a value, `flags` those that do not (without "--"). Options
// and operands may come in any order; a "--" ends the options, so that an operand may begin with
// a dash. Any other argument that begins with a dash (but "-" itself) is an unknown option. A
// value that is not valid UTF-8 is an error, but for the options that name paths.
TOptions ReadOptions(const TArguments& arguments, const std::set<std::string_view>& valued,
                     const std::set<std::string_view>& flags);

// The output format a command was asked for with "--format": `plain` (its name for the
// default text output) or "json". Sets `options.Error` for any other value.
enum class TFormat { Plain, Json };
TFormat ReadFormat(TOptions& options, std::string_view plain);

// The code page named by "--codepage NAME" (kCodePageOption, a valued option of the commands that
// read tags: the code page of ID3v1 texts), or by "--v2-codepage NAME" (kV2CodePageOption: the
// code page ID3v2 texts stored as single bytes are read in instead of Latin-1); Windows-1252
// without one. Sets `options.Error` for a name not offered.
inline constexpr std::string_view kCodePageOption = "codepage";
inline constexpr std::string_view kV2CodePageOption = "v2-codepage";
TCodePage ReadCodePage(TOptions& options, std::string_view option = kCodePageOption);

// The naming pattern of "--pattern P" (the default without it). Sets `options.Error`, with the
// reason, for a pattern that cannot make a file name.
std::string ReadPattern(TOptions& options);

// Prints "sorrelwright-cli COMMAND: message" to stderr.
void PrintError(std::string_view command, std::string_view message);
// Prints the message, the command's usage lines and where to read more to stderr; returns 2,
// the exit status of a usage error.
int UsageError(std::string_view command, std::string_view message);

}  // namespace sorrelwright::cli
