// The module entry. The manager is constructed before the process-attach
// notification and destroyed after the process-detach one; the entry keeps
// the module loaded from its first load on and tells the manager when the
// process itself is ending.
#include "brevanote.h"
#include "manager/toast_manager.h"
#include "platform/module_lifetime.h"

extern "C" BREVANOTE_API BOOL WINAPI DllMain(HINSTANCE /*module*/, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    KeepModuleLoadedFromFirstLoad();
  }
  // A non-null reserved pointer at detach means the process is exiting:
  // the loader lock is held and the platform may be gone.
  if (reason == DLL_PROCESS_DETACH && reserved != nullptr) {
    TheToastManager().AbandonAtProcessExit();
  }
  return TRUE;
}
