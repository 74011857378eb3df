// CoCreateInstance for the classes the stand-in has: the shell link and
// the application-visibility service. Like Windows, it needs the calling
// thread's COM (here: runtime) initialization and creates nothing without.
#include "platform/standin/apartment.h"
#include "platform/standin/app_visibility.h"
#include "platform/standin/observer.h"
#include "platform/standin/shell_link.h"

#include <string>

namespace {
constexpr DWORD kInProcessOrLocal = CLSCTX_INPROC_SERVER | 0x4; // CLSCTX_LOCAL_SERVER
}

HRESULT CoCreateInstance(REFCLSID classId, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object) {
  if (object == nullptr) {
    return E_POINTER;
  }
  *object = nullptr;
  if (const HRESULT injected = standin::EnterCall("CoCreateInstance"); FAILED(injected)) {
    return injected;
  }
  if (!standin::ThreadHasRuntime()) {
    return CO_E_NOTINITIALIZED;
  }
  const char* const className = classId == CLSID_ShellLink       ? "ShellLink"
                                : classId == CLSID_AppVisibility ? "AppVisibility"
                                                                 : "unknown";
  standin::RecordArguments("CoCreateInstance",
                           [&] { return std::string(className) + " context " + std::to_string(context); });
  if (outer != nullptr) {
    return CLASS_E_NOAGGREGATION;
  }
  if (classId == CLSID_ShellLink && (context & CLSCTX_INPROC_SERVER) != 0) {
    return standin::CreateShellLink(iid, object);
  }
  if (classId == CLSID_AppVisibility && (context & kInProcessOrLocal) != 0 &&
      standin::AppVisibilityAvailable()) {
    return standin::CreateAppVisibility(iid, object);
  }
  return REGDB_E_CLASSNOTREG;
}
