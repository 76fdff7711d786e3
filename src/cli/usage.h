// The front end's own texts: the list of commands for --help, and the manual page, which is built
// from the same texts and the command table so that the two cannot drift apart.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace sorrelwright::cli {

// The usage, the commands with their summaries, the options and the exit statuses.
void PrintUsage(std::FILE* to);

// The manual page sorrelwright-cli(1) in roff: the same texts, then every command's help.
void PrintManPage(std::FILE* to);

// TEXT for roff: backslashes and hyphens escaped, a control character at a line's start defused.
std::string RoffText(std::string_view text);

}  // namespace sorrelwright::cli
