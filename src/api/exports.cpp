// The exported functions: each forwards to the manager operation of the
// same name. Nothing may unwind into the host: ToastException is handled
// inside the manager, and any other failure (memory exhaustion above all)
// becomes a result here. Each also sets the thread's error text anew
// (GetLastToastErrorText).
#include "api/error_text.h"
#include "brevanote.h"
#include "manager/toast_manager.h"

#include <new>

extern "C" {

BrevanoteHRESULT BREVANOTE_CALL InitializeToasts(ToastCallback* callback, const BrevanoteChar* shortcutName) {
  ExportCall call;
  try {
    return call.Result(TheToastManager().InitializeToasts(callback, shortcutName));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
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
  ExportCall call;
  try {
    return call.Result(TheToastManager().ShowToast(title, body, imagePath, lifetime, outId));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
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
