// Maps an interface type to its interface identity, so that a query names
// only the type it wants.
#pragma once

#include "platform/platform.h"

template <class Interface> const IID& IidOf();

#define BREVANOTE_IID_OF(Interface, iidValue)                                                                \
  template <> inline const IID& IidOf<Interface>() { return iidValue; }

BREVANOTE_IID_OF(IUnknown, IID_IUnknown)
BREVANOTE_IID_OF(IInspectable, IID_IInspectable)
BREVANOTE_IID_OF(IActivationFactory, IID_IActivationFactory)

// The shell interfaces, whose identities each platform names its own way.
#if defined(_WIN32)
#include "platform/windows/shell_iids.h"
#else
#include "platform/standin/shell_iids.h"
#endif
