// What a freedesktop notification server takes and a Windows toast has no
// place for: which of the content's pictures is the program's logo (Windows
// shows it in the logo's place either way), a low priority, a toast that
// never expires without a button to make it a reminder, a toast whose body
// a click does not activate, and the host's own hints of the Notify call.
// On Windows the call does nothing; the native stand-in keeps them on its
// toast for the desktop's presenter.
#pragma once

#include "platform/platform.h"
#include "platform/winrt_notifications.h"

// The D-Bus type of a hint's value: the public BrevanoteDesktopHintType's.
enum class DesktopHintType : INT32 {
  String = 0,
  Int32 = 1,
  Double = 2,
  Byte = 3,
  Boolean = 4,
  Int16 = 5,
  UInt16 = 6,
  UInt32 = 7,
  Int64 = 8,
  UInt64 = 9,
};

// One hint, its value read already: `text` for a string, `real` for a
// double, `integer` for every integer type (a UInt64 as its bits) and for
// a boolean (0 or 1). The strings are the caller's, for the call.
struct DesktopHint {
  PCWSTR name = nullptr;
  DesktopHintType type = DesktopHintType::String;
  PCWSTR text = nullptr;
  INT64 integer = 0;
  double real = 0;
};

struct ToastDesktopHints {
  bool appLogo = false; // the content's appLogoOverride image is the app logo, not the toast's image
  bool lowPriority = false;
  bool neverExpire = false;
  bool noDefaultAction = false;       // a click on the body activates nothing
  bool bodyMarkup = false;            // the body is the server's markup, sent as it stands
  const DesktopHint* hints = nullptr; // hintCount of them
  UINT32 hintCount = 0;
};

// S_OK, or the platform's failure (E_OUTOFMEMORY for the copy the
// stand-in keeps).
HRESULT SetToastDesktopHints(winrt_toast::IToastNotification* toast, const ToastDesktopHints& hints) noexcept;
