#include "manager/toast_manager.h"

// Placeholder until the immersive-mode query lands.
bool ToastManager::IsMetroMode() noexcept { return false; }
