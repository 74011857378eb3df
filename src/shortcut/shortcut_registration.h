// The Start-menu shortcut that declares the toasts' application identity:
// a shortcut to the host's executable with "-gui_starter", in the current
// user's Programs folder, whose path the settings store remembers.
#pragma once

#include "manager/activator_clsid.h"
#include "platform/platform.h"

// Makes sure the shortcut named `shortcutName` (without ".lnk") exists and
// declares `ownAppId`, the host's own identity, or the shared one for null,
// and `activator`'s class (only with an identity of its own; null: none);
// raises ToastException when it cannot be written.
void EnsureShortcut(PCWSTR shortcutName, PCWSTR ownAppId = nullptr,
                    const ActivatorClsid* activator = nullptr);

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

// Writes the shortcut at `path`, declaring `ownAppId` (null: the shared
// identity) and `activator` (null: none), and, once it is saved, remembers
// the path and the activator for that identity.
void CreateShortcut(PCWSTR path, PCWSTR ownAppId = nullptr, const ActivatorClsid* activator = nullptr);
