// The exports of the second interface: each forwards to the manager
// operation of the same name, and GetLastToastErrorText hands out the words
// of the thread's last failure. Nothing may unwind into the host: the
// manager turns ToastException into a result, and any other failure
// becomes one here.
#include "api/error_text.h"
#include "brevanote.h"
#include "manager/toast_manager.h"

#include <new>

namespace {
template <class Operation> BrevanoteHRESULT Guarded(Operation operation) noexcept {
  ExportCall call;
  try {
    return call.Result(operation(TheToastManager()));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}
} // namespace

extern "C" {

BrevanoteHRESULT BREVANOTE_CALL InitializeToastsWithOptions(const BrevanoteOptions* options) {
  return Guarded([options](ToastManager& manager) { return manager.InitializeToastsWithOptions(options); });
}

BrevanoteHRESULT BREVANOTE_CALL ShowToastWithContent(const BrevanoteToast* toast, ToastId* outId) {
  return Guarded(
      [toast, outId](ToastManager& manager) { return manager.ShowToastWithContent(toast, outId); });
}

BrevanoteHRESULT BREVANOTE_CALL RemoveToast(ToastId id) {
  return Guarded([id](ToastManager& manager) { return manager.RemoveToast(id); });
}

BrevanoteHRESULT BREVANOTE_CALL RemoveToastsByTag(const BrevanoteChar* tag, const BrevanoteChar* group) {
  return Guarded([tag, group](ToastManager& manager) { return manager.RemoveToastsByTag(tag, group); });
}

BrevanoteHRESULT BREVANOTE_CALL RemoveToastGroup(const BrevanoteChar* group) {
  return Guarded([group](ToastManager& manager) { return manager.RemoveToastGroup(group); });
}

BrevanoteHRESULT BREVANOTE_CALL RemoveAllToasts(void) {
  return Guarded([](ToastManager& manager) { return manager.RemoveAllToasts(); });
}

BrevanoteHRESULT BREVANOTE_CALL GetNotificationSetting(int32_t* setting) {
  return Guarded([setting](ToastManager& manager) { return manager.GetNotificationSetting(setting); });
}

BrevanoteHRESULT BREVANOTE_CALL GetLastToastErrorText(BrevanoteChar* buffer, uint32_t capacity,
                                                      uint32_t* length) {
  return CopyLastErrorText(buffer, capacity, length);
}

} // extern "C"
