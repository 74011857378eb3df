// The process-wide ToastId counter. It starts at 0 when the module is
// loaded and is never reset, so ids keep rising (and wrap after 2^32).
#pragma once

#include "brevanote.h"

#include <atomic>

namespace toast_id_counter {

// The last id handed out; tests set it to reach the wrap.
extern std::atomic<ToastId> last;

// One indivisible step: several host threads may show toasts at once.
inline ToastId Next() noexcept { return last.fetch_add(1, std::memory_order_relaxed) + 1; }

} // namespace toast_id_counter
