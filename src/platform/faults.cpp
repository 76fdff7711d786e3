/*
 * Holds one process-wide fault plan that platform operations consult before they act. Arming
 * stores the plan and resets the counts under the lock, then raises gArmed; InjectedFailure reads
 * that flag first, counts the call and decides between passing it, failing it and running an
 * action. A path rule lives beside the nth-call plan and is judged in the same step. Plan and
 * counts are shared by all threads, so they are touched only under gPlan.Lock.
 */
#include "faults.h"

#include <array>
#include <atomic>
#include <mutex>

namespace sorrelwright::platform {

namespace {

// Attributes must stay the last enumerator: the size of Calls is taken from it.
constexpr std::size_t kOperationCount = static_cast<std::size_t>(TOperation::Attributes) + 1;

struct TFaultPlan {
  std::mutex Lock;
  std::array<int, kOperationCount> Calls{};
  TOperation Target = TOperation::Any;
  int Nth = 0;  // 0: count only
  bool FromNthOn = false;
  int ErrorNumber = 0;
  std::function<void()> Action;  // when set, run instead of failing
  // FailCallsOnPaths: kept when a plan is armed.
  TOperation PathOperation = TOperation::Any;
  std::string PathPrefix;
  int PathErrorNumber = 0;
};

std::atomic<bool> gArmed{false};
TFaultPlan gPlan;

void Arm(TOperation operation, int nth, bool fromNthOn, int errorNumber,
         std::function<void()> action = {}) {
  std::lock_guard lock(gPlan.Lock);
  // Plans without an action pass an empty one, which drops the previous plan's; left in place, it
  // would run instead of the failure.
  gPlan.Action = std::move(action);
  gPlan.Calls.fill(0);
  gPlan.Target = operation;
  gPlan.Nth = nth;
  gPlan.FromNthOn = fromNthOn;
  gPlan.ErrorNumber = errorNumber;
  gArmed.store(true);
}

}  // namespace

void FailNthCall(TOperation operation, int nth, int errorNumber) {
  Arm(operation, nth, false, errorNumber);
}

void FailFromNthCall(TOperation operation, int nth, int errorNumber) {
  Arm(operation, nth, true, errorNumber);
}

void RunOnNthCall(TOperation operation, int nth, std::function<void()> action) {
  Arm(operation, nth, false, 0, std::move(action));
}

void StartCounting() {
  Arm(TOperation::Any, 0, false, 0);
}

int CallCount(TOperation operation) {
  std::lock_guard lock(gPlan.Lock);
  return gPlan.Calls[static_cast<std::size_t>(operation)];
}

void ClearFaults() {
  std::lock_guard lock(gPlan.Lock);
  gArmed.store(false);
  gPlan.Calls.fill(0);
  gPlan.Nth = 0;
  gPlan.Action = nullptr;
  // An empty prefix switches the path rule off, so its operation and error number may stay behind.
  gPlan.PathPrefix.clear();
}

void FailCallsOnPaths(TOperation operation, const std::string& pathPrefix, int errorNumber) {
  std::lock_guard lock(gPlan.Lock);
  gPlan.PathOperation = operation;
  gPlan.PathPrefix = pathPrefix;
  gPlan.PathErrorNumber = errorNumber;
  gArmed.store(true);
}

bool InjectedFailure(TOperation operation, std::error_code& error) {
  return InjectedFailure(operation, std::string_view(), error);
}

bool InjectedFailure(TOperation operation, std::string_view path, std::error_code& error) {
  if (!gArmed.load(std::memory_order_relaxed)) return false;
  std::function<void()> action;
  {
    std::lock_guard lock(gPlan.Lock);
    // A call is counted under Any and under its own operation, also when it then passes.
    const int any = ++gPlan.Calls[static_cast<std::size_t>(TOperation::Any)];
    const int own = ++gPlan.Calls[static_cast<std::size_t>(operation)];
    const bool onPath = !gPlan.PathPrefix.empty() && operation == gPlan.PathOperation &&
                        path.substr(0, gPlan.PathPrefix.size()) == gPlan.PathPrefix;
    if (gPlan.Nth == 0 && !onPath) return false;
    const int count = gPlan.Target == TOperation::Any ? any : own;
    const bool targeted = gPlan.Target == TOperation::Any || gPlan.Target == operation;
    // With Nth 3, calls 1 and 2 pass and call 3 hits; calls 4, 5 and on hit only when FromNthOn is
    // set.
    const bool hit = gPlan.Nth != 0 && (gPlan.FromNthOn ? count >= gPlan.Nth : count == gPlan.Nth);
    if (!targeted || !hit) {
      if (!onPath) return false;
      error = std::error_code(gPlan.PathErrorNumber, std::generic_category());
      return true;
    }
    if (!gPlan.Action) {
      error = std::error_code(gPlan.ErrorNumber, std::generic_category());
      return true;
    }
    // Copied, so that the action can run after the lock is gone even if another thread clears the
    // plan meanwhile.
    action = gPlan.Action;
  }
  // Outside the lock: the action may wait for another thread that makes platform calls too.
  action();
  return false;
}

}  // namespace sorrelwright::platform
