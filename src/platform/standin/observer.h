// The stand-in's one observation point. Every operation that the module
// may call reports its start here, and every stand-in object, string
// reference, registry key and toast handler reports that it came or went.
// Nothing listens until an observer is installed (the tests' support
// installs one); until then each report costs one relaxed load.
#pragma once

#include "platform/platform.h"

#include <atomic>
#include <string>

namespace standin {

enum class Counter { Objects, Strings, Keys, Handlers };

class Observer {
public:
  // A call of `operation` begins: S_OK lets it run, a failure is what the
  // call answers in its place.
  virtual HRESULT Entered(const char* operation) noexcept = 0;
  // A call of an operation the module must never make (it answers E_NOTIMPL).
  virtual void Unexpected(const char* operation) noexcept = 0;
  // What a call was given, where its name alone does not say enough.
  virtual void Passed(const char* operation, const std::string& arguments) noexcept = 0;
  virtual void Counted(Counter counter, long delta) noexcept = 0;

protected:
  ~Observer() = default;
};

// The observer must outlive every later call into the stand-in; null ends
// the observation.
void InstallObserver(Observer* observer) noexcept;

namespace observation {
extern std::atomic<Observer*> installed;
} // namespace observation

inline Observer* TheObserver() noexcept {
  if (observation::installed.load(std::memory_order_relaxed) == nullptr) {
    return nullptr;
  }
  // Installed: read again, ordered after the observer's construction.
  return observation::installed.load(std::memory_order_acquire);
}

// Every faultable operation begins with this.
inline HRESULT EnterCall(const char* operation) noexcept {
  Observer* observer = TheObserver();
  return observer == nullptr ? S_OK : observer->Entered(operation);
}

inline HRESULT UnexpectedCall(const char* operation) noexcept {
  if (Observer* observer = TheObserver()) {
    observer->Unexpected(operation);
  }
  return E_NOTIMPL;
}

// `describe` makes the text only when someone listens.
template <class Describe> void RecordArguments(const char* operation, const Describe& describe) noexcept {
  if (Observer* observer = TheObserver()) {
    try {
      observer->Passed(operation, describe());
    } catch (const std::bad_alloc&) {
      // The line is missing from the observer's record; the call goes on.
    }
  }
}

inline void Count(Counter counter, long delta) noexcept {
  if (Observer* observer = TheObserver()) {
    observer->Counted(counter, delta);
  }
}

} // namespace standin
