// The exports of the second interface: each forwards to the manager
// operation of the same name through GuardedExport, and
// GetLastToastErrorText hands out the words of the thread's last failure.
#include "api/error_text.h"
#include "api/guarded_export.h"
#include "brevanote.h"
#include "manager/toast_manager.h"
#include "platform/launch_reason.h"

extern "C" {

BrevanoteHRESULT BREVANOTE_CALL InitializeToastsWithOptions(const BrevanoteOptions* options) {
  return GuardedExport(
      [options](ToastManager& manager) { return manager.InitializeToastsWithOptions(options); });
}

BrevanoteHRESULT BREVANOTE_CALL ShowToastWithContent(const BrevanoteToast* toast, ToastId* outId) {
  return GuardedExport(
      [toast, outId](ToastManager& manager) { return manager.ShowToastWithContent(toast, outId); });
}

BrevanoteHRESULT BREVANOTE_CALL UpdateToastProgress(const BrevanoteChar* tag, const BrevanoteChar* group,
                                                    const BrevanoteProgress* progress) {
  return GuardedExport([tag, group, progress](ToastManager& manager) {
    return manager.UpdateToastProgress(tag, group, progress);
  });
}

BrevanoteHRESULT BREVANOTE_CALL RemoveToast(ToastId id) {
  return GuardedExport([id](ToastManager& manager) { return manager.RemoveToast(id); });
}

BrevanoteHRESULT BREVANOTE_CALL RemoveToastsByTag(const BrevanoteChar* tag, const BrevanoteChar* group) {
  return GuardedExport([tag, group](ToastManager& manager) { return manager.RemoveToastsByTag(tag, group); });
}

BrevanoteHRESULT BREVANOTE_CALL RemoveToastGroup(const BrevanoteChar* group) {
  return GuardedExport([group](ToastManager& manager) { return manager.RemoveToastGroup(group); });
}

BrevanoteHRESULT BREVANOTE_CALL RemoveAllToasts(void) {
  return GuardedExport([](ToastManager& manager) { return manager.RemoveAllToasts(); });
}

BrevanoteHRESULT BREVANOTE_CALL GetNotificationSetting(int32_t* setting) {
  return GuardedExport([setting](ToastManager& manager) { return manager.GetNotificationSetting(setting); });
}

BrevanoteHRESULT BREVANOTE_CALL GetToastCapabilities(uint32_t* capabilities) {
  return GuardedExport(
      [capabilities](ToastManager& manager) { return manager.GetToastCapabilities(capabilities); });
}

int32_t BREVANOTE_CALL IsLaunchedByToast(void) {
  const ExportCall call;
  return LaunchedAsComServer() ? 1 : 0;
}

BrevanoteHRESULT BREVANOTE_CALL GetLastToastErrorText(BrevanoteChar* buffer, uint32_t capacity,
                                                      uint32_t* length) {
  return CopyLastErrorText(buffer, capacity, length);
}

} // extern "C"
