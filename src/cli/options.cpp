#include "cli/options.h"

#include <cstdio>

namespace sorrelwright::cli {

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
    if (argument.size() < 3 || argument.rfind("--", 0) != 0) {
      options.Operands.push_back(argument);
      continue;
    }
    const std::size_t equals = argument.find('=');
    const std::string name =
        argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    if (flags.contains(name) && equals == std::string::npos) {
      options.Flags.insert(name);
    } else if (!valued.contains(name)) {
      options.Error = "unknown option '" + argument + "'";
      return options;
    } else if (equals != std::string::npos) {
      options.Values[name] = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      options.Values[name] = arguments[++i];
    } else {
      options.Error = "option '" + argument + "' needs a value";
      return options;
    }
  }
  return options;
}

void PrintError(std::string_view command, std::string_view message) {
  std::fprintf(stderr, "sorrelwright-cli %.*s: %.*s\n", static_cast<int>(command.size()),
               command.data(), static_cast<int>(message.size()), message.data());
}

}  // namespace sorrelwright::cli
