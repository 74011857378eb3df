// Fixed names handed to the platform.
#pragma once

#include "brevanote.h"
#include "platform/platform.h"

// The application identity of every toast and of the Start-menu shortcut.
inline constexpr WCHAR kToastAppId[] = WIDE("Zalvorink Lab.QRN.Toasts");
inline constexpr WCHAR kToastNotificationManagerClass[] =
    WIDE("Windows.UI.Notifications.ToastNotificationManager");
inline constexpr WCHAR kToastNotificationClass[] = WIDE("Windows.UI.Notifications.ToastNotification");

static_assert(sizeof(kToastAppId) / sizeof(WCHAR) - 1 == 24);
static_assert(sizeof(kToastNotificationManagerClass) / sizeof(WCHAR) - 1 == 49);
static_assert(sizeof(kToastNotificationClass) / sizeof(WCHAR) - 1 == 42);

// Made by whoever installs the host; the module never creates it.
inline constexpr WCHAR kSettingsRootKey[] = BREVANOTE_SETTINGS_ROOT_KEY;
static_assert(sizeof(kSettingsRootKey) / sizeof(WCHAR) - 1 == 37);

// The group of every second-interface toast the host gives none.
inline constexpr WCHAR kToastGroup[] = WIDE("Brevanote");
