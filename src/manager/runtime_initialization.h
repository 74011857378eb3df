// Counts, per thread, the runtime initializations the module made and has
// not yet ended, so that the unload teardown never ends one it did not make.
#pragma once

namespace runtime_initialization {

void Made() noexcept;
void Ended() noexcept;
bool Outstanding() noexcept;

} // namespace runtime_initialization
