// The module's exports that brevanote-toast calls, resolved at run time
// from the library beside the program, so that its real export table is
// what gets called.
#pragma once

#include "brevanote.h"

struct ModuleExports {
  decltype(&InitializeToastsWithOptions) initializeToastsWithOptions = nullptr;
  decltype(&UnInitializeToasts) unInitializeToasts = nullptr;
  decltype(&ShowToastWithContent) showToastWithContent = nullptr;
  decltype(&RemoveToast) removeToast = nullptr;
  decltype(&RemoveToastsByTag) removeToastsByTag = nullptr;
  decltype(&RemoveToastGroup) removeToastGroup = nullptr;
  decltype(&RemoveAllToasts) removeAllToasts = nullptr;
  decltype(&GetNotificationSetting) getNotificationSetting = nullptr;
  decltype(&GetLastToastErrorText) getLastToastErrorText = nullptr;
  decltype(&UpdateToastProgress) updateToastProgress = nullptr; // null in a module without it
};

// False, after a message on stderr, when the library or an export is
// missing.
bool LoadModule(ModuleExports& exports);
