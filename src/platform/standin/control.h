// The stand-in's control surface for tests: fault injection by countdown,
// the log of platform calls, and counts of what is still alive. The module
// never includes this header.
#pragma once

#include "platform/platform.h"

#include <cstddef>
#include <string>
#include <vector>

namespace standin {

enum class FaultMode {
  Once,       // only the Nth call fails
  FromThenOn, // the Nth call and every later one fail
};

// Any operation, for sweeps that count every platform call.
inline constexpr const char* kAnyOperation = "*";

// Puts the stand-in into test mode with a clean slate: no faults, empty
// logs, nothing on screen, no terminal presentation.
void ResetForTest();

// Makes the Nth call (1-based, counted from now) of `operation` fail with
// `hr`. Several faults may be armed at once.
void FailCall(const std::string& operation, std::size_t nth, HRESULT hr, FaultMode mode = FaultMode::Once);
void ClearFaults();

// Every faultable operation begins with this: it logs the call and answers
// the injected failure, or S_OK.
HRESULT EnterCall(const char* operation);

// An operation the module must never call: logged as unexpected, answers
// E_NOTIMPL.
HRESULT UnexpectedCall(const char* operation);

std::vector<std::string> CallLog();
// Arguments worth checking that the call log leaves out, one line a call:
// "<operation> <what was passed>". Cleared with the call log.
void RecordArguments(const char* operation, const std::string& arguments);
std::vector<std::string> ArgumentLog();
std::size_t CallCount();
std::vector<std::string> UnexpectedCalls();
// How many calls injected a failure since the last reset.
std::size_t InjectedFailures();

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

enum class Counter { Objects, Strings, Keys, Handlers };
void Count(Counter counter, long delta);

// Test mode switches off what the stand-in does for a person at a terminal.
bool InTestMode();

} // namespace standin

namespace standin {
// Ends every runtime initialization of the calling thread, so that each
// test starts on a thread without one.
void EndThreadRuntime();
} // namespace standin

#include <functional>
#include <thread>

namespace standin {
// A thread of the platform's own: multithreaded runtime, as Windows gives
// the threads on which it delivers toast events.
std::thread StartPlatformThread(std::function<void()> work);
} // namespace standin
