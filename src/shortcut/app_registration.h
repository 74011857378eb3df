// The display name and icon of a host's own identity, and its activator's
// class, in the current
// user's registration of it: DisplayName and IconUri under
// HKEY_CURRENT_USER\Software\Classes\AppUserModelId\<identity>, where the
// notification center looks them up for a program without a shortcut.
#pragma once

#include "platform/platform.h"

// Writes the values given (null or empty: that one is left as it is);
// writes nothing when neither is given. Raises ToastException with the
// failing call's code. `appId` keeps the identity's rules, so the key is
// never a path.
void RegisterAppIdentity(PCWSTR appId, PCWSTR displayName, PCWSTR iconPath);

// The per-user registration of a toast activator's class, so that COM can
// start the program for a click after it exited:
// HKEY_CURRENT_USER\Software\Classes\CLSID\<clsidText>\LocalServer32's
// default value is the running executable's path in double quotes, then a
// space and `arguments` when given (COM adds "-Embedding"), and the
// identity's key gets CustomActivator = <clsidText>. Raises ToastException
// with the failing call's code.
void RegisterActivatorClass(PCWSTR appId, PCWSTR clsidText, PCWSTR arguments);
