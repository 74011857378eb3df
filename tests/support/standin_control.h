// The tests' control of the stand-in, through its observation point
// (platform/standin/observer.h): fault injection by countdown, the log of
// platform calls and their arguments, calls the module must not make, and
// counts of what is still alive. Linked by the tests, the fuzzers, the
// benchmarks and the Wine stand-in service; never by the product.
#pragma once

#include "platform/platform.h"
#include "platform/standin/observer.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace standin {

enum class FaultMode {
  Once,       // only the Nth call fails
  FromThenOn, // the Nth call and every later one fail
};

// Any operation, for sweeps that count every platform call.
inline constexpr const char* kAnyOperation = "*";

// Observes the stand-in from now on, toasts shown on the tests' screen
// (test_screen.h), with a clean slate: no faults, empty logs. What is on
// the screen stays there.
void ResetForTest();

// Makes the Nth call (1-based, counted from now) of `operation` fail with
// `hr`. Several faults may be armed at once.
void FailCall(const std::string& operation, std::size_t nth, HRESULT hr, FaultMode mode = FaultMode::Once);
void ClearFaults();

// The first million calls since the last reset (CallCount goes on).
std::vector<std::string> CallLog();
// Arguments worth checking that the call log leaves out, one line a call:
// "<operation> <what was passed>". Cleared with the call log.
std::vector<std::string> ArgumentLog();
std::size_t CallCount();
std::vector<std::string> UnexpectedCalls();
// How many calls injected a failure since the last reset.
std::size_t InjectedFailures();

// Runs at the start of every RegGetValueW that is not made to fail, so
// that a test can change a value between a size probe and the read.
void SetRegGetValueHook(std::function<void()> hook);

// While one lives, the calling thread's platform calls are neither logged
// nor faulted: for a test's own use of the platform.
class UnobservedCalls {
public:
  UnobservedCalls() noexcept;
  ~UnobservedCalls();
  UnobservedCalls(const UnobservedCalls&) = delete;
  UnobservedCalls& operator=(const UnobservedCalls&) = delete;
  UnobservedCalls(UnobservedCalls&&) = delete;
  UnobservedCalls& operator=(UnobservedCalls&&) = delete;

private:
  bool outer_;
};

// What is still alive: stand-in objects, string references, open registry
// keys, and module handlers held by stand-in toasts.
struct Outstanding {
  long objects = 0;
  long strings = 0;
  long keys = 0;
  long handlers = 0;
  bool operator==(const Outstanding& other) const {
    return objects == other.objects && strings == other.strings && keys == other.keys &&
           handlers == other.handlers;
  }
};
Outstanding Live();
std::string Describe(const Outstanding& outstanding);

} // namespace standin
