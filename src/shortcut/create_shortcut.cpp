#include "manager/names.h"
#include "platform/interface_ref.h"
#include "platform/notification_activation.h"
#include "platform/prop_variant.h"
#include "platform/toast_exception.h"
#include "shortcut/settings_store.h"
#include "shortcut/shortcut_registration.h"

namespace {

constexpr WCHAR kShortcutArguments[] = WIDE("-gui_starter");
static_assert(sizeof(kShortcutArguments) / sizeof(WCHAR) - 1 == 12);

constexpr DWORD kPathUnits = MAX_PATH;

} // namespace

void CreateShortcut(PCWSTR path, PCWSTR ownAppId, const ActivatorClsid* activator) {
  WCHAR executable[kPathUnits] = {};
  const DWORD length = K32GetModuleFileNameExW(GetCurrentProcess(), nullptr, executable, kPathUnits);
  if (length == 0) {
    throw ToastException(E_FAIL);
  }
  // A path that does not fit comes back cut short, with the buffer's size.
  if (length >= kPathUnits) {
    throw ToastException(HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
  }

  // The locals are released in reverse order: persist file, the identity
  // value, property store, shell link.
  InterfaceRef<IShellLinkW> link;
  RaiseIfFailed(
      CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IidOf<IShellLinkW>(), link.PutVoid()));
  RaiseIfFailed(link->SetPath(executable));
  RaiseIfFailed(link->SetArguments(kShortcutArguments));

  const InterfaceRef<IPropertyStore> properties = link.Query<IPropertyStore>();
  PropVariant identity;
  RaiseIfFailed(InitPropVariantFromString(ownAppId != nullptr ? ownAppId : kToastAppId, identity.Put()));
  RaiseIfFailed(properties->SetValue(PKEY_AppUserModel_ID, identity.Get()));
  if (activator != nullptr) {
    PropVariant activatorClass;
    RaiseIfFailed(activatorClass.SetClsid(activator->value));
    RaiseIfFailed(properties->SetValue(toast_activation::kToastActivatorClsidKey, activatorClass.Get()));
  }
  RaiseIfFailed(properties->Commit());

  const InterfaceRef<IPersistFile> file = link.Query<IPersistFile>();
  RaiseIfFailed(file->Save(path, TRUE));

  // Remembered only once the file is saved.
  if (path[0] != 0) {
    if (ownAppId != nullptr) {
      WriteLnkNameOf(ownAppId, path);
      WriteActivatorOf(ownAppId, activator != nullptr ? activator->text : WIDE(""));
    } else {
      WriteLnkName(path);
    }
  }
}
