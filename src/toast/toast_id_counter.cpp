#include "toast/toast_id_counter.h"

namespace toast_id_counter {
std::atomic<ToastId> last{0};
} // namespace toast_id_counter
