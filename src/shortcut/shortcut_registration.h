// Makes sure the Start-menu shortcut that declares the toasts' application
// identity exists; raises ToastException when it cannot be written.
#pragma once

#include "platform/platform.h"

void EnsureShortcut(PCWSTR shortcutName);
