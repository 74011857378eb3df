#include "platform/toast_exception.h"
#include "shortcut/path_confinement.h"
#include "shortcut/shortcut_registration.h"

void RequireShortcut(PCWSTR shortcutName) {
  // As in EnsureShortcut: a ".." segment would find a file outside the
  // Programs folder, which declares nothing to the shell.
  if (HasClimbingSegment(shortcutName)) {
    throw ToastException(E_INVALIDARG);
  }
  // Only looked at, never written: the host installs its own shortcut, and
  // the identity it declares is its business.
  const WideString path = ProgramsFolderPath() + shortcutName + WIDE(".lnk");
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    throw ToastException(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  }
}
