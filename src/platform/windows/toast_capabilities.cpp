#include "platform/toast_capabilities.h"

// Windows draws inputs and starts a program's activator from Windows 10
// on; what arrives of the inputs, and from which build, the event tells.
HRESULT QueryToastCapabilities(UINT32* capabilities) noexcept {
  *capabilities = kToastCapabilityInputs | kToastCapabilityClickAfterExit;
  return S_OK;
}
