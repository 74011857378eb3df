// The program's desktop file (its name without ".desktop", as the
// freedesktop notification servers look a program up), which the host
// names at its initialization. Windows has none: there the call does
// nothing. The native stand-in keeps it for the identity until the next
// initialization, and the desktop's notification server receives it as
// the "desktop-entry" hint of each toast shown under that identity.
#pragma once

#include "platform/platform.h"

// S_OK, or the platform's failure. A null or empty desktopEntry forgets
// the one kept before.
HRESULT UseDesktopEntry(PCWSTR appId, PCWSTR desktopEntry) noexcept;
