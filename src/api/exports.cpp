// The exported functions: each forwards to the manager operation of the
// same name. Nothing may unwind into the host: those with a result go
// through GuardedExport, the others catch everything themselves. Each also
// sets the thread's error text anew (GetLastToastErrorText).
#include "api/error_text.h"
#include "api/guarded_export.h"
#include "brevanote.h"
#include "manager/toast_manager.h"

extern "C" {

BrevanoteHRESULT BREVANOTE_CALL InitializeToasts(ToastCallback* callback, const BrevanoteChar* shortcutName) {
  return GuardedExport([callback, shortcutName](ToastManager& manager) {
    return manager.InitializeToasts(callback, shortcutName);
  });
}

void BREVANOTE_CALL UnInitializeToasts(void) {
  const ExportCall call;
  try {
    TheToastManager().UnInitializeToasts();
  } catch (...) {
    // Reports nothing, whatever went wrong.
  }
}

BrevanoteHRESULT BREVANOTE_CALL ShowToast(const BrevanoteChar* title, const BrevanoteChar* body,
                                          const BrevanoteChar* imagePath, int32_t lifetime, ToastId* outId) {
  return GuardedExport([title, body, imagePath, lifetime, outId](ToastManager& manager) {
    return manager.ShowToast(title, body, imagePath, lifetime, outId);
  });
}

void BREVANOTE_CALL HideToast(ToastId id) {
  const ExportCall call;
  try {
    TheToastManager().HideToast(id);
  } catch (...) {
    // Reports nothing, whatever went wrong.
  }
}

unsigned char BREVANOTE_CALL IsMetroMode(void) {
  const ExportCall call;
  return TheToastManager().IsMetroMode() ? 1 : 0;
}

} // extern "C"
