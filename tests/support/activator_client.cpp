/*
 * Plays the caller's side of a COM activation: it looks up the class object for a CLSID, asks it
 * for IClassFactory, has the factory create an activator and calls Activate on it. The first step
 * that fails ends the chain with its result.
 */
#include "support/activator_client.h"

#include "platform/interface_ref.h"
#include "platform/standin/class_objects.h"

using toast_activation::INotificationActivationCallback;
using toast_activation::NOTIFICATION_USER_INPUT_DATA;

InterfaceRef<IClassFactory> RegisteredFactory(REFCLSID classId) {
  const auto object = InterfaceRef<IUnknown>::TakeOver(standin::RegisteredClassObject(classId));
  InterfaceRef<IClassFactory> factory;
  if (object) {
    static_cast<void>(object->QueryInterface(IidOf<IClassFactory>(), factory.PutVoid()));
  }
  return factory;
}

HRESULT ActivateThroughCom(REFCLSID classId, const WCHAR* arguments, const InputPairs& inputs) {
  const InterfaceRef<IClassFactory> factory = RegisteredFactory(classId);
  if (!factory) {
    return REGDB_E_CLASSNOTREG;
  }
  InterfaceRef<INotificationActivationCallback> activator;
  if (const HRESULT created =
          factory->CreateInstance(nullptr, IidOf<INotificationActivationCallback>(), activator.PutVoid());
      FAILED(created)) {
    return created;
  }
  std::vector<NOTIFICATION_USER_INPUT_DATA> data;
  for (const auto& [key, value] : inputs) {
    // Only pointers are stored, so the strings in `inputs` must stay alive and unchanged until
    // Activate returns.
    data.push_back({key.c_str(), value.c_str()});
  }
  return activator->Activate(WIDE("Tealeaf.Kettle"), arguments, data.empty() ? nullptr : data.data(),
                             static_cast<ULONG>(data.size()));
}
