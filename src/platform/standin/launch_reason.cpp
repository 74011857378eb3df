#include "platform/launch_reason.h"

// No program is started for a click over the desktop's notification
// protocol.
bool LaunchedAsComServer() noexcept { return false; }
