/*
 * Hands an application's identity and its desktop entry to KeepDesktopEntry as UTF-8. Unless both
 * are given and the entry has text, two empty strings go instead.
 */
#include "platform/desktop_entry.h"

#include "platform/standin/shortcut_names.h"
#include "platform/standin/utf8.h"

#include <new>

HRESULT UseDesktopEntry(PCWSTR appId, PCWSTR desktopEntry) noexcept {
  try {
    const bool named = appId != nullptr && desktopEntry != nullptr && desktopEntry[0] != 0;
    standin::KeepDesktopEntry(named ? standin::Narrow(WideString(appId)) : std::string(),
                              named ? standin::Narrow(WideString(desktopEntry)) : std::string());
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}
