#include "manager/toast_manager.h"

// Placeholder until showing toasts lands.
HRESULT ToastManager::ShowToast(PCWSTR /*title*/, PCWSTR /*body*/, PCWSTR /*imagePath*/, INT32 /*lifetime*/,
                                ToastId* outId) {
  if (outId == nullptr) {
    return E_INVALIDARG;
  }
  return E_NOTIMPL;
}
