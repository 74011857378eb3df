#include "manager/runtime_initialization.h"

namespace runtime_initialization {
namespace {
thread_local unsigned outstanding = 0;
}

void Made() noexcept { ++outstanding; }

void Ended() noexcept {
  if (outstanding > 0) {
    --outstanding;
  }
}

bool Outstanding() noexcept { return outstanding > 0; }

} // namespace runtime_initialization
