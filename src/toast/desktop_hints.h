// The host's hints of the freedesktop Notify call (BrevanoteDesktopHint):
// checked as the header states, and read into the platform's typed form.
// Windows checks them and does not use them.
#pragma once

#include "brevanote.h"
#include "platform/toast_desktop_hints.h"

#include <vector>

// E_INVALIDARG for hints that break the header's rules, else S_OK.
HRESULT CheckDesktopHints(const BrevanoteToast& toast) noexcept;

// The checked hints with their values read; the strings stay the host's.
std::vector<DesktopHint> ReadDesktopHints(const BrevanoteToast& toast);
