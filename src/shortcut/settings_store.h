// The module's setting, the path of the shortcut installed last, kept
// as a string value in the current user's registry below SettingsRootKey.
// Quiet: nothing here raises or reports a failure; a read that cannot be
// done yields the empty string.
#pragma once

#include "platform/platform.h"

void WriteSetting(PCWSTR subKey, PCWSTR valueName, PCWSTR text);
WideString ReadSetting(PCWSTR subKey, PCWSTR valueName);

void WriteLnkName(PCWSTR path);
WideString ReadLnkName();

// The shortcut of a host with its own identity, remembered apart from the
// shared one's and from every other host's (a sub key per identity), so that
// no two programs evict each other's shortcut.
void WriteLnkNameOf(PCWSTR appId, PCWSTR path);
WideString ReadLnkNameOf(PCWSTR appId);

// The activator's class that identity's shortcut declares, in the form
// the module writes ("" for none), beside its path.
void WriteActivatorOf(PCWSTR appId, PCWSTR clsidText);
WideString ReadActivatorOf(PCWSTR appId);
