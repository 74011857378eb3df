#include "platform/recursive_lock.h"

namespace {
// The spin count the Windows heap uses for its own critical sections.
constexpr DWORD kSpins = 4000;
} // namespace

RecursiveLock::RecursiveLock() noexcept {
  // Cannot fail on Windows Vista and later.
  static_cast<void>(InitializeCriticalSectionAndSpinCount(&state_.section, kSpins));
}
RecursiveLock::~RecursiveLock() { DeleteCriticalSection(&state_.section); }
void RecursiveLock::Enter() noexcept { EnterCriticalSection(&state_.section); }
void RecursiveLock::Leave() noexcept { LeaveCriticalSection(&state_.section); }
