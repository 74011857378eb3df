// IAppVisibility, GetCursorPos and MonitorFromPoint over the scene a test
// sets in app_visibility.h.
#include "platform/standin/app_visibility.h"

#include "platform/standin/com_object.h"
#include "platform/standin/module_singleton.h"
#if !defined(_WIN32)
#include "platform/standin/native_files.h"
#endif

#include <cstdint>
#include <mutex>
#include <new>
#include <string>

namespace standin {
namespace {

struct Scene {
  bool available = true;
  bool launcherVisible = false;
  std::vector<MonitorArea> monitors{{0, 0, 1920, 1080}};
  std::vector<MONITOR_APP_VISIBILITY> modes{MAV_NO_APP_VISIBLE};
  POINT cursor{0, 0};
};

struct Shell {
  std::mutex mutex;
  Scene scene;
};

Shell& TheShell() { return ModuleSingleton<Shell>(); }

constexpr std::uintptr_t kFirstMonitorHandle = 0x10000;

// The index of a handle MonitorFromPoint gave out, or the monitor count.
std::size_t MonitorIndex(HMONITOR monitor, std::size_t count) {
  const auto value = reinterpret_cast<std::uintptr_t>(monitor);
  if (value < kFirstMonitorHandle || value - kFirstMonitorHandle >= count) {
#if defined(_WIN32)
    // As the service under Wine, the handles come from the real monitor
    // lookup: they all stand for the scene's first monitor.
    return count == 0 ? count : 0;
#else
    return count;
#endif
  }
  return value - kFirstMonitorHandle;
}

class SceneVisibility final : public ComObject<IAppVisibility> {
public:
  HRESULT STDMETHODCALLTYPE GetAppVisibilityOnMonitor(HMONITOR monitor,
                                                      MONITOR_APP_VISIBILITY* mode) noexcept override {
    if (const HRESULT injected = EnterCall("GetAppVisibilityOnMonitor"); FAILED(injected)) {
      return injected;
    }
    if (mode == nullptr) {
      return E_POINTER;
    }
    Shell& shell = TheShell();
    const std::lock_guard<std::mutex> hold(shell.mutex);
    const std::size_t index = MonitorIndex(monitor, shell.scene.monitors.size());
    if (index == shell.scene.monitors.size()) {
      return E_INVALIDARG;
    }
    *mode = shell.scene.modes[index];
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE IsLauncherVisible(BOOL* visible) noexcept override {
    if (const HRESULT injected = EnterCall("IsLauncherVisible"); FAILED(injected)) {
      return injected;
    }
    if (visible == nullptr) {
      return E_POINTER;
    }
    Shell& shell = TheShell();
    const std::lock_guard<std::mutex> hold(shell.mutex);
    *visible = shell.scene.launcherVisible ? TRUE : FALSE;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Advise(IAppVisibilityEvents*, DWORD*) noexcept override {
    return UnexpectedCall("IAppVisibility::Advise");
  }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD) noexcept override {
    return UnexpectedCall("IAppVisibility::Unadvise");
  }
};

} // namespace

void ResetVisibility() {
  Shell& shell = TheShell();
  const std::lock_guard<std::mutex> hold(shell.mutex);
  shell.scene = Scene{};
}

void SetAppVisibilityAvailable(bool available) {
  Shell& shell = TheShell();
  const std::lock_guard<std::mutex> hold(shell.mutex);
  shell.scene.available = available;
}

bool AppVisibilityAvailable() {
  Shell& shell = TheShell();
  const std::lock_guard<std::mutex> hold(shell.mutex);
  return shell.scene.available;
}

void SetLauncherVisible(bool visible) {
  Shell& shell = TheShell();
  const std::lock_guard<std::mutex> hold(shell.mutex);
  shell.scene.launcherVisible = visible;
}

void SetMonitors(std::vector<MonitorArea> monitors) {
  Shell& shell = TheShell();
  const std::lock_guard<std::mutex> hold(shell.mutex);
  shell.scene.modes.assign(monitors.size(), MAV_NO_APP_VISIBLE);
  shell.scene.monitors = std::move(monitors);
}

void SetAppVisibilityOnMonitor(std::size_t monitor, MONITOR_APP_VISIBILITY mode) {
  Shell& shell = TheShell();
  const std::lock_guard<std::mutex> hold(shell.mutex);
  shell.scene.modes.at(monitor) = mode;
}

void SetCursorPosition(POINT point) {
  Shell& shell = TheShell();
  const std::lock_guard<std::mutex> hold(shell.mutex);
  shell.scene.cursor = point;
}

HMONITOR MonitorHandle(std::size_t index) {
  // An opaque value, as monitor handles are on Windows.
  return reinterpret_cast<HMONITOR>(kFirstMonitorHandle + index); // NOLINT(performance-no-int-to-ptr)
}

HRESULT CreateAppVisibility(REFIID iid, void** object) {
  SceneVisibility* visibility = nullptr;
  try {
    visibility = MakeObject<SceneVisibility>();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  const HRESULT hr = visibility->QueryAmong(iid, object);
  visibility->Release();
  return hr;
}

} // namespace standin

#if !defined(_WIN32)
// Natively the cursor and the monitors are the scene's too; as the service
// under Wine, the real ones are used.

namespace standin {
namespace {
bool Contains(const MonitorArea& area, POINT point) {
  return point.x >= area.left && point.x < area.right && point.y >= area.top && point.y < area.bottom;
}
} // namespace
} // namespace standin

BOOL GetCursorPos(LPPOINT point) {
  // A failure leaves the point as it was.
  if (const HRESULT injected = standin::EnterCall("GetCursorPos"); FAILED(injected)) {
    SetLastError(standin::Win32ErrorOfInjected(injected));
    return FALSE;
  }
  if (point == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  standin::Shell& shell = standin::TheShell();
  const std::lock_guard<std::mutex> hold(shell.mutex);
  *point = shell.scene.cursor;
  return TRUE;
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
  if (const HRESULT injected = standin::EnterCall("MonitorFromPoint"); FAILED(injected)) {
    return nullptr;
  }
  standin::RecordArguments("MonitorFromPoint", [flags] { return "flags " + std::to_string(flags); });
  standin::Shell& shell = standin::TheShell();
  const std::lock_guard<std::mutex> hold(shell.mutex);
  const auto& monitors = shell.scene.monitors;
  for (std::size_t index = 0; index < monitors.size(); ++index) {
    if (standin::Contains(monitors[index], point)) {
      return standin::MonitorHandle(index);
    }
  }
  if (monitors.empty() || flags == MONITOR_DEFAULTTONULL) {
    return nullptr;
  }
  if (flags == MONITOR_DEFAULTTONEAREST) {
    std::size_t nearest = 0;
    std::int64_t best = INT64_MAX;
    for (std::size_t index = 0; index < monitors.size(); ++index) {
      const auto& area = monitors[index];
      const std::int64_t dx = point.x < area.left     ? area.left - point.x
                              : point.x >= area.right ? point.x - area.right + 1
                                                      : 0;
      const std::int64_t dy = point.y < area.top       ? area.top - point.y
                              : point.y >= area.bottom ? point.y - area.bottom + 1
                                                       : 0;
      if (dx * dx + dy * dy < best) {
        best = dx * dx + dy * dy;
        nearest = index;
      }
    }
    return standin::MonitorHandle(nearest);
  }
  return standin::MonitorHandle(0); // MONITOR_DEFAULTTOPRIMARY
}

#endif
