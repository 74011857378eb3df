// The names an application identity is known by, which the desktop
// presentation shows as the application's: the display name registered
// for it, else the name of a shortcut saved with it, and the icon
// registered for it and the desktop file the host named. The shell link
// tells each name it saves; a shortcut made by an earlier run is found in
// the Programs folder.
#pragma once

#include <string>

namespace standin {

// A shortcut named `name` (its file name without ".lnk") was saved with
// the identity `appId`.
void RememberShortcutName(const std::string& appId, const std::string& name) noexcept;

// The name of a shortcut saved with `appId`: remembered, else found among
// the shortcuts in the Programs folder; empty when there is none.
std::string ShortcutNameFor(const std::string& appId);

// The DisplayName of HKEY_CURRENT_USER\Software\Classes\AppUserModelId\<appId>,
// as Windows reads it for a program without a shortcut; empty when there
// is none.
std::string RegisteredDisplayName(const std::string& appId);
// The IconUri beside it; empty when there is none.
std::string RegisteredIcon(const std::string& appId);

// The host's desktop file name (without ".desktop") for its identity, from
// its initialization until the next one; empty: none, and any kept before
// is forgotten.
void KeepDesktopEntry(const std::string& appId, const std::string& desktopEntry);
// Empty when the identity has none.
std::string DesktopEntryFor(const std::string& appId);

} // namespace standin
