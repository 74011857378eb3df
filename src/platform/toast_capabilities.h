// What the platform can do beyond showing a toast: inputs, and a click
// that starts the program after it has exited.
#pragma once

#include "platform/platform.h"

// The same bits as the public BrevanoteCapability.
inline constexpr UINT32 kToastCapabilityInputs = 1;
inline constexpr UINT32 kToastCapabilityClickAfterExit = 2;

// S_OK with the bits, or the failure of the platform that could not tell.
HRESULT QueryToastCapabilities(UINT32* capabilities) noexcept;
