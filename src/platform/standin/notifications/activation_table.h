// The runtime classes the stand-in can activate, by class name.
#pragma once

#include "platform/platform.h"

namespace standin {

// REGDB_E_CLASSNOTREG for an unknown class, E_NOINTERFACE when the factory
// lacks the interface asked for.
HRESULT GetActivationFactory(const WideString& className, REFIID iid, void** factory);

} // namespace standin
