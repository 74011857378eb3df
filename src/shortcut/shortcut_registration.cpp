#include "shortcut/shortcut_registration.h"

// Placeholder until the shortcut registration lands.
void EnsureShortcut(PCWSTR /*shortcutName*/) {}
