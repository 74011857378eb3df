// The Start-menu shortcut that declares the toasts' application identity:
// a shortcut to the host's executable with "-gui_starter", in the current
// user's Programs folder, whose path the settings store remembers.
#pragma once

#include "platform/platform.h"

// Makes sure the shortcut named `shortcutName` (without ".lnk") exists;
// raises ToastException when it cannot be written.
void EnsureShortcut(PCWSTR shortcutName);

// Raises HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) unless a shortcut named
// `shortcutName` lies in the Programs folder, E_INVALIDARG for a name with
// a ".." segment; writes nothing.
void RequireShortcut(PCWSTR shortcutName);

// "APPDATA" followed by "\Microsoft\Windows\Start Menu\Programs\"; raises
// when "APPDATA" is absent, empty or longer than a path buffer holds.
WideString ProgramsFolderPath();

// Deletes the remembered shortcut, but only inside the current Programs
// folder; never raises.
void DeleteStaleShortcut(const WideString& stored);

// Writes the shortcut at `path` and, once it is saved, remembers the path.
void CreateShortcut(PCWSTR path);
