// What the commands show on a terminal while they run.
#pragma once

#include <signal.h>

#include <string>
#include <string_view>

namespace sorrelwright::cli {

// Progress goes to stderr only when a person watches it there, on a terminal that knows the
// control sequences it uses; a pipe or a log file gets none.
bool ShowsProgress();

// The text with its control characters shown as "?": a name's control characters would move the
// cursor or set the terminal's modes.
std::string ForTerminal(std::string_view text);

// The progress line on stderr: clears the line, then shows the text, which the terminal cuts when
// it is too long.
void ShowProgressLine(std::string_view text);
// Clears the progress line, before other output or at the end.
void ClearProgressLine();

// Ctrl-C calls `handler` from now on (a second one ends the program at once), and one that came
// while SIGINT was blocked by whoever started us arrives now. Returns the handler it replaced.
struct sigaction CatchInterrupt(void (*handler)(int));
// Puts back the handler that CatchInterrupt replaced.
void ReleaseInterrupt(const struct sigaction& previous);

}  // namespace sorrelwright::cli
