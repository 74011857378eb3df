#include "manager/runtime_initialization.h"

void RuntimeInitializations::Made() noexcept { count_.Set(count_.Get() + 1); }

void RuntimeInitializations::Ended() noexcept {
  const unsigned outstanding = count_.Get();
  if (outstanding > 0) {
    count_.Set(outstanding - 1);
  }
}

bool RuntimeInitializations::Outstanding() const noexcept { return count_.Get() > 0; }
