#include "platform/standin/control.h"

#include <atomic>
#include <mutex>
#include <sstream>

namespace standin {
namespace {

struct Fault {
  std::string operation;
  std::size_t remaining; // calls of the operation until the failing one
  HRESULT hr;
  FaultMode mode;
  bool triggered = false;
};

struct State {
  std::mutex mutex;
  std::vector<Fault> faults;
  std::vector<std::string> log;
  std::vector<std::string> arguments;
  std::vector<std::string> unexpected;
  std::size_t injected = 0;
  std::atomic<long> objects{0};
  std::atomic<long> strings{0};
  std::atomic<long> keys{0};
  std::atomic<long> handlers{0};
  std::atomic<bool> testMode{false};
};

// Never destroyed: the module's own teardown at exit still calls in.
State& TheState() {
  static auto* state = new State;
  return *state;
}

} // namespace

void ResetForTest() {
  State& state = TheState();
  const std::lock_guard<std::mutex> hold(state.mutex);
  state.faults.clear();
  state.log.clear();
  state.arguments.clear();
  state.unexpected.clear();
  state.injected = 0;
  state.testMode = true;
}

void FailCall(const std::string& operation, std::size_t nth, HRESULT hr, FaultMode mode) {
  State& state = TheState();
  const std::lock_guard<std::mutex> hold(state.mutex);
  state.faults.push_back(Fault{operation, nth, hr, mode});
}

void ClearFaults() {
  State& state = TheState();
  const std::lock_guard<std::mutex> hold(state.mutex);
  state.faults.clear();
}

HRESULT EnterCall(const char* operation) {
  State& state = TheState();
  const std::lock_guard<std::mutex> hold(state.mutex);
  state.log.emplace_back(operation);
  HRESULT result = S_OK;
  for (Fault& fault : state.faults) {
    if (fault.operation != kAnyOperation && fault.operation != operation) {
      continue;
    }
    if (fault.triggered) {
      if (fault.mode == FaultMode::FromThenOn && result == S_OK) {
        result = fault.hr;
      }
      continue;
    }
    if (--fault.remaining == 0) {
      fault.triggered = true;
      if (result == S_OK) {
        result = fault.hr;
      }
    }
  }
  if (result != S_OK) {
    ++state.injected;
  }
  return result;
}

HRESULT UnexpectedCall(const char* operation) {
  State& state = TheState();
  const std::lock_guard<std::mutex> hold(state.mutex);
  state.unexpected.emplace_back(operation);
  return E_NOTIMPL;
}

void RecordArguments(const char* operation, const std::string& arguments) {
  State& state = TheState();
  const std::lock_guard<std::mutex> hold(state.mutex);
  state.arguments.push_back(std::string(operation) + " " + arguments);
}

std::vector<std::string> ArgumentLog() {
  State& state = TheState();
  const std::lock_guard<std::mutex> hold(state.mutex);
  return state.arguments;
}

std::vector<std::string> CallLog() {
  State& state = TheState();
  const std::lock_guard<std::mutex> hold(state.mutex);
  return state.log;
}

std::size_t CallCount() {
  State& state = TheState();
  const std::lock_guard<std::mutex> hold(state.mutex);
  return state.log.size();
}

std::vector<std::string> UnexpectedCalls() {
  State& state = TheState();
  const std::lock_guard<std::mutex> hold(state.mutex);
  return state.unexpected;
}

std::size_t InjectedFailures() {
  State& state = TheState();
  const std::lock_guard<std::mutex> hold(state.mutex);
  return state.injected;
}

Outstanding Live() {
  State& state = TheState();
  return Outstanding{state.objects.load(), state.strings.load(), state.keys.load(), state.handlers.load()};
}

std::string Describe(const Outstanding& outstanding) {
  std::ostringstream text;
  text << "objects=" << outstanding.objects << " strings=" << outstanding.strings
       << " keys=" << outstanding.keys << " handlers=" << outstanding.handlers;
  return text.str();
}

void Count(Counter counter, long delta) {
  State& state = TheState();
  switch (counter) {
  case Counter::Objects:
    state.objects += delta;
    break;
  case Counter::Strings:
    state.strings += delta;
    break;
  case Counter::Keys:
    state.keys += delta;
    break;
  case Counter::Handlers:
    state.handlers += delta;
    break;
  }
}

bool InTestMode() { return TheState().testMode.load(); }

} // namespace standin
