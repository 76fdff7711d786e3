// The fault switch of the platform layer, armed for one scope only. However the scope is left (a
// failed ASSERT returns from the test early), the switch is clear after it, and no fault meant
// for one test reaches the next one in the program.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/faults.h"

namespace sorrelwright::test {

class TFaultScope {
 public:
  TFaultScope() = default;
  ~TFaultScope() { platform::ClearFaults(); }
  TFaultScope(const TFaultScope&) = delete;
  TFaultScope& operator=(const TFaultScope&) = delete;

  // The switch's plans (see platform/faults.h); a plan armed in the scope replaces the one before.
  void FailNthCall(platform::TOperation operation, int nth, int errorNumber) {
    platform::FailNthCall(operation, nth, errorNumber);
  }
  void FailFromNthCall(platform::TOperation operation, int nth, int errorNumber) {
    platform::FailFromNthCall(operation, nth, errorNumber);
  }
  void RunOnNthCall(platform::TOperation operation, int nth, std::function<void()> action) {
    platform::RunOnNthCall(operation, nth, std::move(action));
  }
  void StartCounting() { platform::StartCounting(); }
  void FailCallsOnPaths(platform::TOperation operation, const std::string& pathPrefix,
                        int errorNumber) {
    platform::FailCallsOnPaths(operation, pathPrefix, errorNumber);
  }

  // Disarms the switch before the scope ends, for the checks that must run without the fault.
  void Clear() { platform::ClearFaults(); }
};

}  // namespace sorrelwright::test
