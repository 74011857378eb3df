// The class object of the host's toast activator, which the manager
// registers as the process's server of the activator's class. Defined in
// activation/, whose objects hand each click to the manager.
#pragma once

#include "platform/interface_ref.h"

// A new class factory (IClassFactory), one reference the caller's. Raises
// std::bad_alloc.
InterfaceRef<IUnknown> NewToastActivatorFactory();
