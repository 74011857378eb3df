// ToastManager: the one process-wide object behind the exports. It holds
// the host's callback, the module's only lock and the table of shown toasts.
// Its members are defined in manager/, but for ShowToast (toast/) and
// IsMetroMode (mode/), which include this header.
#pragma once

#include "brevanote.h"
#include "manager/runtime_initialization.h"
#include "manager/toast_table.h"
#include "platform/interface_ref.h"
#include "platform/recursive_lock.h"
#include "platform/winrt_notifications.h"

class ToastManager {
public:
  ToastManager() noexcept;
  // The last teardown, at unload.
  ~ToastManager();

  ToastManager(const ToastManager&) = delete;
  ToastManager& operator=(const ToastManager&) = delete;
  ToastManager(ToastManager&&) = delete;
  ToastManager& operator=(ToastManager&&) = delete;

  HRESULT InitializeToasts(ToastCallback* callback, PCWSTR shortcutName);
  void UnInitializeToasts();
  // Defined in toast/show_toast.cpp, beside the content it builds.
  HRESULT ShowToast(PCWSTR title, PCWSTR body, PCWSTR imagePath, INT32 lifetime, ToastId* outId);
  void HideToast(ToastId id);
  // Defined in mode/metro_mode.cpp.
  bool IsMetroMode() noexcept;

  void RecordToast(ToastId id, const InterfaceRef<winrt_toast::IToastNotification>& toast);
  InterfaceRef<winrt_toast::IToastNotification> TakeToast(ToastId id);
  void DispatchToastEvent(ToastId id, INT32 kind) noexcept;

  // Process exit: the platform may already be gone, so forget the table
  // without touching any platform object.
  void AbandonAtProcessExit() noexcept;

private:
  // Drops the callback, hides every recorded toast and clears the table.
  void ForgetAll();
  void EndOwnRuntimeInitialization() noexcept;
  static void HideNotification(winrt_toast::IToastNotification* toast);
  // Calls the host, with the lock held by the caller.
  void NotifyHost(ToastId id, INT32 kind) noexcept;

  ToastCallback* callback_ = nullptr;
  RecursiveLock lock_;
  ToastTable shownToasts_;
  bool abandoned_ = false;
  // Destroyed after the destructor's body, which still asks it.
  RuntimeInitializations runtimeInitializations_;
};

// The module's one manager, constructed at load and destroyed at unload.
ToastManager& TheToastManager() noexcept;
