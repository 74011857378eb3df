#include "platform/toast_exception.h"
#include "shortcut/shortcut_registration.h"

void RequireShortcut(PCWSTR shortcutName) {
  // Only looked at, never written: the host installs its own shortcut, and
  // the identity it declares is its business.
  const WideString path = ProgramsFolderPath() + shortcutName + WIDE(".lnk");
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    throw ToastException(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  }
}
