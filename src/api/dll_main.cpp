// The module entry. The manager is constructed before the process-attach
// notification and destroyed after the process-detach one; the entry tells
// the manager when the process itself is ending, and at FreeLibrary gives
// back what the C++ runtime holds.
#include "brevanote.h"
#include "manager/toast_manager.h"
#include "platform/module_lifetime.h"

extern "C" BREVANOTE_API BOOL WINAPI DllMain(HINSTANCE /*module*/, DWORD reason, LPVOID reserved) {
  if (reason != DLL_PROCESS_DETACH) {
    return TRUE;
  }
  // A non-null reserved pointer at detach means the process is exiting:
  // the loader lock is held and the platform may be gone.
  if (reserved != nullptr) {
    TheToastManager().AbandonAtProcessExit();
  } else {
    // FreeLibrary: the manager's teardown follows, and the module is then
    // unmapped.
    ReleaseModuleRuntime();
  }
  return TRUE;
}
