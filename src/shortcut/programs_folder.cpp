#include "platform/toast_exception.h"
#include "shortcut/shortcut_registration.h"

namespace {

constexpr WCHAR kAppDataVariable[] = WIDE("APPDATA");
constexpr WCHAR kProgramsBelowAppData[] = WIDE("\\Microsoft\\Windows\\Start Menu\\Programs\\");
static_assert(sizeof(kProgramsBelowAppData) / sizeof(WCHAR) - 1 == 39);

constexpr DWORD kPathUnits = MAX_PATH;

} // namespace

WideString ProgramsFolderPath() {
  WCHAR appData[kPathUnits] = {};
  const DWORD length = GetEnvironmentVariableW(kAppDataVariable, appData, kPathUnits);
  if (length == 0) {
    throw ToastException(E_INVALIDARG);
  }
  // A value that does not fit is not copied; the platform answers the size
  // it would need. A shortcut must never go to a path cut short.
  if (length >= kPathUnits) {
    throw ToastException(HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
  }
  // Nothing is normalized: a trailing backslash stays doubled.
  return WideString(appData, length) + kProgramsBelowAppData;
}
