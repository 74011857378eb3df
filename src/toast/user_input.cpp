/*
 * Turns the arguments of an Activated event into the texts of a toast's inputs. Keep copies the
 * ids out of the host's struct, so that they outlast it; Read later asks the event's map for each
 * id in that order. A missing interface, key or string on the way shortens or empties the result
 * and raises no error.
 */
#include "toast/user_input.h"

#include "platform/interface_ref.h"
#include "platform/owned_string.h"
#include "platform/string_reference.h"
#include "platform/winrt_foundation.h"
#include "platform/winrt_notifications.h"

using winrt_foundation::IMapStringObject;
using winrt_foundation::IPropertySet;
using winrt_foundation::IPropertyValue;

namespace {

// A null object and a refused query both give a null reference, so callers have one thing to test.
template <class Interface> InterfaceRef<Interface> QueryOrNone(IUnknown* object) noexcept {
  InterfaceRef<Interface> queried;
  if (object != nullptr) {
    static_cast<void>(object->QueryInterface(IidOf<Interface>(), queried.PutVoid()));
  }
  return queried;
}

// The map of UserInput, or null where the arguments have none.
InterfaceRef<IMapStringObject> UserInputOf(IInspectable* args) noexcept {
  const auto second = QueryOrNone<winrt_toast::IToastActivatedEventArgs2>(args);
  if (!second) {
    return {};
  }
  InterfaceRef<IPropertySet> values;
  if (FAILED(second->get_UserInput(values.Put()))) {
    return {};
  }
  return QueryOrNone<IMapStringObject>(values.Get());
}

// False for a missing key or a value that is not a string.
bool LookUpString(IMapStringObject* map, const WideString& id, WideString& text) {
  const StringReference key(id.c_str(), id.size());
  boolean found = FALSE;
  if (FAILED(map->HasKey(key.Get(), &found)) || found == FALSE) {
    return false;
  }
  InterfaceRef<IInspectable> boxed;
  if (FAILED(map->Lookup(key.Get(), boxed.Put()))) {
    return false;
  }
  const auto value = QueryOrNone<IPropertyValue>(boxed.Get());
  // The type is asked before the text, so that a boxed number or boolean is passed over like a
  // missing id.
  winrt_foundation::PropertyType type = winrt_foundation::PropertyType_Empty;
  if (!value || FAILED(value->get_Type(&type)) || type != winrt_foundation::PropertyType_String) {
    return false;
  }
  OwnedString string;
  if (FAILED(value->GetString(string.Put()))) {
    return false;
  }
  // Written only on success: a failed lookup leaves the caller's text as it was.
  text = string.Text();
  return true;
}

} // namespace

void ToastInputIds::Keep(const BrevanoteToast& toast) {
  if (toast.inputCount == 0) {
    ids_.reset();
    return;
  }
  auto ids = std::make_unique<std::vector<WideString>>();
  ids->reserve(toast.inputCount);
  for (uint32_t index = 0; index < toast.inputCount; ++index) {
    ids->emplace_back(toast.inputs[index].id);
  }
  // Replaced only once every id is copied, so an allocation that throws above leaves the earlier
  // ids in place.
  ids_ = std::move(ids);
}

std::vector<ToastInputValue> ToastInputIds::Read(IInspectable* args) const {
  std::vector<ToastInputValue> entered;
  if (!ids_) {
    return entered;
  }
  const InterfaceRef<IMapStringObject> map = UserInputOf(args);
  if (!map) {
    return entered;
  }
  for (const WideString& id : *ids_) {
    WideString text;
    if (LookUpString(map.Get(), id, text)) {
      entered.push_back(ToastInputValue{id, std::move(text)});
    }
  }
  return entered;
}
