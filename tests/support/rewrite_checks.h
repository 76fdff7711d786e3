// Helpers of the tests of rewrites: what a folder holds, and a run killed at a chosen platform
// call.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "fault_scope.h"
#include "fixtures.h"
#include "platform/faults.h"

namespace sorrelwright::test {

// Every entry of the folder by name: a regular file with its bytes, a symbolic link as "-> "
// and its target, anything else as "(other)".
inline std::map<std::string, std::string> EntriesIn(const std::string& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_symlink()) {
      entries[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      entries[name] = ReadFileBytes(entry.path().string());
    } else {
      entries[name] = "(other)";
    }
  }
  return entries;
}

// Where among all platform calls of `action` the nth call of `operation` falls (counted from 1);
// 0 when `action` makes fewer.
inline int IndexOfCall(platform::TOperation operation, int nth,
                       const std::function<void()>& action) {
  int index = 0;
  TFaultScope faults;
  faults.RunOnNthCall(operation, nth,
                      [&] { index = platform::CallCount(platform::TOperation::Any); });
  action();
  return index;
}

// Runs `action` in a child process that is killed with SIGKILL at its nth platform call, before
// that call acts. True when the child was killed there, false when it ended before that call.
inline bool RunKilledAtCall(int nth, const std::function<void()>& action) {
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    TFaultScope faults;  // the child ends in _exit or the kill: nothing to clear after it
    faults.RunOnNthCall(platform::TOperation::Any, nth, [] { ::kill(::getpid(), SIGKILL); });
    action();
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return false;
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
  throw std::runtime_error("the child ended otherwise: status " + std::to_string(status));
}

}  // namespace sorrelwright::test
