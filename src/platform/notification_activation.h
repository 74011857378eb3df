// The toast activator's declarations that MinGW lacks, for both builds:
// the shortcut property naming the activator's class, and the interface
// that a click on a toast reaches through COM.
//
// Checked against the vendor's SDK (propkey.h, NotificationActivationCallback.h),
// mingw-w64's later notificationactivationcallback.idl and propkey.h, the
// windows-rs bindings (Win32::UI::Notifications) and the vendor's pages on
// the property and on responding to toast activations.
#pragma once

#include "platform/iid_of.h"
#include "platform/platform.h"

#include <cstddef>

namespace toast_activation {

// System.AppUserModel.ToastActivatorCLSID: the fmtid of
// System.AppUserModel.ID, pid 26, a VT_CLSID value.
inline constexpr PROPERTYKEY kToastActivatorClsidKey = {
    {0x9F4C2855, 0x9F79, 0x4B39, {0xA8, 0xD0, 0xE1, 0xD4, 0x2D, 0xE1, 0xD5, 0xF3}}, 26};

// One input of the clicked toast: its id in the toast's XML and what the
// user entered (the id of the choice picked, for a selection).
struct NOTIFICATION_USER_INPUT_DATA {
  LPCWSTR Key;
  LPCWSTR Value;
};
static_assert(sizeof(NOTIFICATION_USER_INPUT_DATA) == 2 * sizeof(void*), "16 bytes on x64, 8 on x86");
static_assert(offsetof(NOTIFICATION_USER_INPUT_DATA, Value) == sizeof(void*), "Value at 8 on x64, 4 on x86");

// INotificationActivationCallback {53E31837-6600-4A81-9395-75CFFE746F94}:
// IUnknown, then Activate in slot 3.
struct INotificationActivationCallback : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Activate(LPCWSTR appUserModelId, LPCWSTR invokedArgs,
                                             const NOTIFICATION_USER_INPUT_DATA* data, ULONG count) = 0;

protected:
  ~INotificationActivationCallback() = default;
};
inline constexpr IID IID_INotificationActivationCallback = {
    0x53E31837, 0x6600, 0x4A81, {0x93, 0x95, 0x75, 0xCF, 0xFE, 0x74, 0x6F, 0x94}};

} // namespace toast_activation

BREVANOTE_IID_OF(IClassFactory, IID_IClassFactory)
BREVANOTE_IID_OF(toast_activation::INotificationActivationCallback,
                 toast_activation::IID_INotificationActivationCallback)
