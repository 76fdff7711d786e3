// A switch that makes platform operations fail on purpose, so tests can prove what a failure
// leaves behind. Unarmed it costs one relaxed atomic load per call.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace sorrelwright::platform {

enum class TOperation {
  Any,  // matches every operation below, counted together
  Open,
  Stat,
  Read,
  Write,
  Truncate,
  Sync,
  Chmod,
  Chown,
  Rename,
  Link,
  Remove,
  MakeFolder,
  ListFolder,
  CopyData,
  Lock,
  CreateUnnamed,  // a new file without a name (O_TMPFILE)
  Attributes,     // listing, reading, writing or removing extended attributes
};

// Makes the nth call (counted from 1) of `operation` fail with `errorNumber`; counting starts now.
void FailNthCall(TOperation operation, int nth, int errorNumber);
// Makes every call of `operation` from the nth on fail (a full disk, say).
void FailFromNthCall(TOperation operation, int nth, int errorNumber);
// Runs `action` on the thread that makes the nth call of `operation`, before the call acts; the
// call itself does not fail. Lets a test act at an exact point of another thread's work.
void RunOnNthCall(TOperation operation, int nth, std::function<void()> action);
// Counts calls without failing any, for finding how many calls an operation makes.
void StartCounting();
// Calls of `operation` since the last FailNthCall/FailFromNthCall/StartCounting.
int CallCount(TOperation operation);
// Makes every call of `operation` on a path that begins with `pathPrefix` fail with
// `errorNumber`, beside the plans above and until ClearFaults; the calls still count. With
// TOperation::Rename and EXDEV, a folder behaves as if it lay on another file system.
void FailCallsOnPaths(TOperation operation, const std::string& pathPrefix, int errorNumber);
// Disarms the switch.
void ClearFaults();

// Called by every platform operation before it acts: false, or true with `error` set to the
// injected failure.
bool InjectedFailure(TOperation operation, std::error_code& error);
// The same for an operation on a path (the source of a rename).
bool InjectedFailure(TOperation operation, std::string_view path, std::error_code& error);

}  // namespace sorrelwright::platform
