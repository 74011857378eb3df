#include "support/standin_control.h"

#include "support/test_screen.h"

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

thread_local bool unobserved = false;

// The logs keep the first calls only: a long race run makes billions, and
// no test reads that far. The count goes on.
constexpr std::size_t kMostLogged = std::size_t{1} << 20;

class Control final : public Observer {
public:
  HRESULT Entered(const char* operation) noexcept override {
    if (unobserved) {
      return S_OK;
    }
    HRESULT result = S_OK;
    std::function<void()> hook;
    try {
      const std::lock_guard<std::mutex> hold(mutex);
      ++calls;
      if (log.size() < kMostLogged) {
        log.emplace_back(operation);
      }
      result = Countdown(operation);
      if (result == S_OK && std::string(operation) == "RegGetValueW") {
        hook = getValueHook;
      }
    } catch (const std::exception&) {
      return E_OUTOFMEMORY;
    }
    if (hook) {
      hook();
    }
    return result;
  }

  void Unexpected(const char* operation) noexcept override {
    try {
      const std::lock_guard<std::mutex> hold(mutex);
      unexpected.emplace_back(operation);
    } catch (const std::exception&) {
      // Seen through the E_NOTIMPL that the call answers.
    }
  }

  void Passed(const char* operation, const std::string& what) noexcept override {
    if (unobserved) {
      return;
    }
    try {
      const std::lock_guard<std::mutex> hold(mutex);
      if (arguments.size() < kMostLogged) {
        arguments.push_back(std::string(operation) + " " + what);
      }
    } catch (const std::exception&) {
      // The line is missing; the test that reads it fails.
    }
  }

  void Counted(Counter counter, long delta) noexcept override {
    switch (counter) {
    case Counter::Objects:
      objects += delta;
      break;
    case Counter::Strings:
      strings += delta;
      break;
    case Counter::Keys:
      keys += delta;
      break;
    case Counter::Handlers:
      handlers += delta;
      break;
    }
  }

  // Under the mutex.
  HRESULT Countdown(const char* operation) {
    HRESULT result = S_OK;
    for (Fault& fault : faults) {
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
      ++injected;
    }
    return result;
  }

  std::mutex mutex;
  std::vector<Fault> faults;
  std::size_t calls = 0;
  std::vector<std::string> log;
  std::vector<std::string> arguments;
  std::vector<std::string> unexpected;
  std::size_t injected = 0;
  std::function<void()> getValueHook;
  std::atomic<long> objects{0};
  std::atomic<long> strings{0};
  std::atomic<long> keys{0};
  std::atomic<long> handlers{0};
};

// Never destroyed: the module's own teardown at exit still calls in.
Control& TheControl() {
  static auto* control = new Control;
  return *control;
}

} // namespace

void ResetForTest() {
  Control& control = TheControl();
  InstallObserver(&control);
  InstallPresenter(&TestScreen());
  const std::lock_guard<std::mutex> hold(control.mutex);
  control.faults.clear();
  control.calls = 0;
  control.log.clear();
  control.arguments.clear();
  control.unexpected.clear();
  control.injected = 0;
}

void FailCall(const std::string& operation, std::size_t nth, HRESULT hr, FaultMode mode) {
  Control& control = TheControl();
  const std::lock_guard<std::mutex> hold(control.mutex);
  control.faults.push_back(Fault{operation, nth, hr, mode});
}

void ClearFaults() {
  Control& control = TheControl();
  const std::lock_guard<std::mutex> hold(control.mutex);
  control.faults.clear();
}

std::vector<std::string> CallLog() {
  Control& control = TheControl();
  const std::lock_guard<std::mutex> hold(control.mutex);
  return control.log;
}

std::vector<std::string> ArgumentLog() {
  Control& control = TheControl();
  const std::lock_guard<std::mutex> hold(control.mutex);
  return control.arguments;
}

std::size_t CallCount() {
  Control& control = TheControl();
  const std::lock_guard<std::mutex> hold(control.mutex);
  return control.calls;
}

std::vector<std::string> UnexpectedCalls() {
  Control& control = TheControl();
  const std::lock_guard<std::mutex> hold(control.mutex);
  return control.unexpected;
}

std::size_t InjectedFailures() {
  Control& control = TheControl();
  const std::lock_guard<std::mutex> hold(control.mutex);
  return control.injected;
}

void SetRegGetValueHook(std::function<void()> hook) {
  Control& control = TheControl();
  const std::lock_guard<std::mutex> hold(control.mutex);
  control.getValueHook = std::move(hook);
}

UnobservedCalls::UnobservedCalls() noexcept : outer_(!unobserved) { unobserved = true; }

UnobservedCalls::~UnobservedCalls() {
  if (outer_) {
    unobserved = false;
  }
}

Outstanding Live() {
  const Control& control = TheControl();
  return Outstanding{control.objects.load(), control.strings.load(), control.keys.load(),
                     control.handlers.load()};
}

std::string Describe(const Outstanding& outstanding) {
  std::ostringstream text;
  text << "objects=" << outstanding.objects << " strings=" << outstanding.strings
       << " keys=" << outstanding.keys << " handlers=" << outstanding.handlers;
  return text.str();
}

} // namespace standin
