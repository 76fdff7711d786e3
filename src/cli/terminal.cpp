/*
 * Keeps one rewritable line on stderr and puts a Ctrl-C handler in place for a while.
 * CatchInterrupt's result must be kept for ReleaseInterrupt.
 */
#include "terminal.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace sorrelwright::cli {

bool ShowsProgress() {
  const char* term = std::getenv("TERM");
  return ::isatty(STDERR_FILENO) == 1 && term != nullptr && *term != '\0' &&
         std::string_view(term) != "dumb";
}

std::string ForTerminal(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative; without the cast they would all
    // become "?".
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return shown;
}

void ShowProgressLine(std::string_view text) {
  const std::string line = "\r\x1b[K" + ForTerminal(text);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void ClearProgressLine() {
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
}

struct sigaction CatchInterrupt(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  // Resets SIGINT to its default action once the handler is entered.
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  struct sigaction previous {};
  ::sigaction(SIGINT, &action, &previous);
  // Unblocking comes after the handler is set, or a pending Ctrl-C would meet the old action.
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  ::pthread_sigmask(SIG_UNBLOCK, &interrupt, nullptr);
  return previous;
}

void ReleaseInterrupt(const struct sigaction& previous) {
  ::sigaction(SIGINT, &previous, nullptr);
}

}  // namespace sorrelwright::cli
