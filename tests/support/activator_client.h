// COM's part for a click after exit: the class object the module registered
// for a CLSID (the stand-in's class table), asked for an activator whose
// Activate is then called, as the system does for a click on a toast.
#pragma once

#include "platform/interface_ref.h"
#include "platform/notification_activation.h"
#include "platform/platform.h"

#include <utility>
#include <vector>

using InputPairs = std::vector<std::pair<WideString, WideString>>;

// The class factory registered for `classId`, or null.
InterfaceRef<IClassFactory> RegisteredFactory(REFCLSID classId);

// Activate's result, or REGDB_E_CLASSNOTREG when no class object is
// registered. Null `arguments` passes a null invokedArgs.
HRESULT ActivateThroughCom(REFCLSID classId, const WCHAR* arguments, const InputPairs& inputs = {});
