#include "manager/toast_manager.h"

// Asks the shell afresh on every call. Initializes nothing: it relies on the
// calling thread's COM initialization, and without one the answer is false.
bool ToastManager::IsMetroMode() noexcept {
  InterfaceRef<IAppVisibility> visibility;
  if (FAILED(CoCreateInstance(CLSID_AppVisibility, nullptr, CLSCTX_ALL, IidOf<IAppVisibility>(),
                              visibility.PutVoid()))) {
    return false;
  }

  BOOL launcherVisible = FALSE;
  if (SUCCEEDED(visibility->IsLauncherVisible(&launcherVisible)) && launcherVisible != FALSE) {
    return true;
  }

  // A failed cursor query leaves the point where it was, so the primary
  // monitor (or the one at the origin) decides.
  POINT cursor{0, 0};
  static_cast<void>(GetCursorPos(&cursor));
  HMONITOR monitor = MonitorFromPoint(cursor, MONITOR_DEFAULTTOPRIMARY);
  MONITOR_APP_VISIBILITY mode = MAV_UNKNOWN;
  if (FAILED(visibility->GetAppVisibilityOnMonitor(monitor, &mode))) {
    return false;
  }
  return mode == MAV_APP_VISIBLE;
}
