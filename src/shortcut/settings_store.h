// The module's one setting, the path of the shortcut installed last, kept
// as a string value in the current user's registry below SettingsRootKey.
// Quiet: nothing here raises or reports a failure; a read that cannot be
// done yields the empty string.
#pragma once

#include "platform/platform.h"

void WriteSetting(PCWSTR subKey, PCWSTR valueName, PCWSTR text);
WideString ReadSetting(PCWSTR subKey, PCWSTR valueName);

void WriteLnkName(PCWSTR path);
WideString ReadLnkName();
