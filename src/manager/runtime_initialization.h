// Counts, per thread, the runtime initializations the module made and has
// not yet ended, so that neither UnInitializeToasts nor the unload teardown
// ever ends one it did not make.
#pragma once

#include "platform/thread_count.h"

class RuntimeInitializations {
public:
  void Made() noexcept;
  void Ended() noexcept;
  bool Outstanding() const noexcept;

private:
  ThreadCount count_;
};
