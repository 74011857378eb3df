#include "platform/desktop_entry.h"

// Windows finds a program by its shortcut and identity, not by a desktop
// file: nothing to keep.
HRESULT UseDesktopEntry(PCWSTR /*appId*/, PCWSTR /*desktopEntry*/) noexcept { return S_OK; }
