/*
 * Sorts a command's arguments into values, flags and operands, then interprets the options that
 * several commands share. The readers print nothing: they note a problem in the Error field, keep
 * one already there and return a usable default. A command can thus call them in a row after
 * ReadOptions and check Error once, before it acts on the results. UsageError then reports the
 * message with the command's synopsis.
 */
#include "options.h"

#include <cstdio>

#include "library/naming.h"
#include "text/codecs.h"

namespace sorrelwright::cli {

namespace {

// Options whose value is a path: any bytes the system takes, as they are. Every other value is
// text that goes into a tag or a name and must be UTF-8, as all text inside the program is.
const std::set<std::string_view> kPathOptions = {"root", "list"};

// The first option whose text value is not valid UTF-8, as a usage error; empty when none.
std::string CheckTextValues(const TOptions& options) {
  // The map is ordered by name, so of two bad values the alphabetically first is reported, not the
  // first typed.
  for (const auto& [name, value] : options.Values) {
    if (!kPathOptions.contains(name) && !IsValidUtf8(value)) {
      return "the value of --" + name + " is not valid UTF-8";
    }
  }
  return {};
}

}  // namespace

// An option given with an empty value, as in "--min=", returns the empty text, not the fallback.
std::string TOptions::Value(std::string_view name, std::string_view fallback) const {
  const auto found = Values.find(name);
  return found == Values.end() ? std::string(fallback) : found->second;
}

TOptions ReadOptions(const TArguments& arguments, const std::set<std::string_view>& valued,
                     const std::set<std::string_view>& flags) {
  TOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--") {
      options.Operands.insert(options.Operands.end(), arguments.begin() + i + 1, arguments.end());
      break;
    }
    // The size test lets "-" and an empty argument through as operands, and guards the look at the
    // first character.
    if (argument.size() < 2 || argument[0] != '-') {
      options.Operands.push_back(argument);
      continue;
    }
    // The first '=' ends the name: in "--list=a=b" it is at 6, so the name is 4 characters from 2,
    // "list", and the value is "a=b". A single dash, as in "-x", leaves the name empty and so ends
    // as unknown.
    const std::size_t equals = argument.find('=');
    const std::string name =
        argument[1] != '-'
            ? std::string()
            : argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    // A flag takes no value: "--dry-run=1" falls through to the unknown options.
    if (flags.contains(name) && equals == std::string::npos) {
      options.Flags.insert(name);
    } else if (name.empty() || !valued.contains(name)) {
      options.Error = "unknown option '" + argument + "'";
      return options;
    } else if (equals != std::string::npos) {
      options.Values[name] = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // Takes the next argument whatever it looks like, even "--" or one with a dash, and steps
      // past it so that the loop does not read it again.
      options.Values[name] = arguments[++i];
    } else {
      options.Error = "option '" + argument + "' needs a value";
      return options;
    }
  }
  // Checked after the loop, so a bad value that a later one replaced does not count.
  options.Error = CheckTextValues(options);
  return options;
}

TFormat ReadFormat(TOptions& options, std::string_view plain) {
  const std::string format = options.Value("format", plain);
  if (format == "json") return TFormat::Json;
  if (format != plain && options.Error.empty()) {
    options.Error = "unknown format '" + format + "': use '" + std::string(plain) + "' or 'json'";
  }
  return TFormat::Plain;
}

TCodePage ReadCodePage(TOptions& options, std::string_view option) {
  const std::string name = options.Value(option);
  // Only an option that was not given means the default; a given but empty name is looked up like
  // any other.
  if (name.empty() && !options.Values.contains(option)) return {};
  if (const std::optional<TCodePage> codePage = TCodePage::Find(name)) return *codePage;
  if (options.Error.empty()) {
    options.Error =
        "unknown code page '" + name + "' for --" + std::string(option) + ": use one of";
    for (const std::string& known : TCodePage::Names()) options.Error += " " + known;
  }
  return {};
}

std::string ReadPattern(TOptions& options) {
  std::string pattern = options.Value("pattern", kDefaultNamingFormat);
  if (const std::string why = NamingPatternProblem(pattern); !why.empty() && options.Error.empty())
    options.Error = "--pattern '" + pattern + "': " + why;
  return pattern;
}

void PrintError(std::string_view command, std::string_view message) {
  // A view need not end in a zero byte, so the length goes along, as the int that "%.*s" expects.
  std::fprintf(stderr, "sorrelwright-cli %.*s: %.*s\n", static_cast<int>(command.size()),
               command.data(), static_cast<int>(message.size()), message.data());
}

int UsageError(std::string_view command, std::string_view message) {
  PrintError(command, message);
  // The usage is the help text's first paragraph.
  const TCommand* found = FindCommand(command);
  if (found != nullptr && found->Help != nullptr) {
    const std::string_view help = found->Help;
    // The + 1 keeps the line end of the last usage line and leaves out the blank one.
    std::fputs(std::string(help.substr(0, help.find("\n\n") + 1)).c_str(), stderr);
  }
  std::fprintf(stderr, "Try 'sorrelwright-cli %.*s --help'.\n", static_cast<int>(command.size()),
               command.data());
  return 2;
}

}  // namespace sorrelwright::cli
