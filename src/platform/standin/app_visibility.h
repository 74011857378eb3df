// The stand-in shell application visibility, mouse cursor and monitors,
// with the answers a test sets. By default: the service is there, the
// Start screen is not visible, one 1920x1080 monitor at the origin shows
// no Store app, and the cursor is at (0, 0).
#pragma once

#include "platform/platform.h"

#include <cstddef>
#include <vector>

namespace standin {

// Right and bottom are outside the monitor.
struct MonitorArea {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

// Back to the defaults above.
void ResetVisibility();
// Without the service, creating it fails as on a system without one.
void SetAppVisibilityAvailable(bool available);
void SetLauncherVisible(bool visible);
// The first monitor is the primary one; every mode starts MAV_NO_APP_VISIBLE.
void SetMonitors(std::vector<MonitorArea> monitors);
void SetAppVisibilityOnMonitor(std::size_t monitor, MONITOR_APP_VISIBILITY mode);
void SetCursorPosition(POINT point);
// The handle MonitorFromPoint answers for the monitor at `index`.
HMONITOR MonitorHandle(std::size_t index);

// What CoCreateInstance makes for CLSID_AppVisibility.
HRESULT CreateAppVisibility(REFIID iid, void** object);
bool AppVisibilityAvailable();

} // namespace standin
