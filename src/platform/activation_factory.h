// Obtains a runtime class's activation factory as the interface wanted.
#pragma once

#include "platform/iid_of.h"
#include "platform/interface_ref.h"
#include "platform/string_reference.h"
#include "platform/toast_exception.h"

#include <cstddef>

template <class Factory, std::size_t Size>
InterfaceRef<Factory> GetActivationFactory(const WCHAR (&className)[Size]) {
  InterfaceRef<Factory> factory;
  const StringReference name(className);
  RaiseIfFailed(RoGetActivationFactory(name.Get(), IidOf<Factory>(), factory.PutVoid()));
  return factory;
}

// A new instance of a runtime class, as the interface wanted.
template <class Interface, std::size_t Size>
InterfaceRef<Interface> ActivateInstance(const WCHAR (&className)[Size]) {
  InterfaceRef<IInspectable> instance;
  {
    const StringReference name(className);
    RaiseIfFailed(RoActivateInstance(name.Get(), instance.Put()));
  }
  return instance.Query<Interface>();
}
