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

#include "platform/shell_iids.h"
