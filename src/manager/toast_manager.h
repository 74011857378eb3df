// ToastManager: the one process-wide object behind the exports. It holds
// the host's callback, the module's only lock and the table of shown toasts.
// Its members are defined in manager/, but for ShowToast and
// ShowToastWithContent (toast/) and IsMetroMode (mode/), whose files
// include this header.
#pragma once

#include "brevanote.h"
#include "manager/activation_matches.h"
#include "manager/app_identity.h"
#include "manager/names.h"
#include "manager/replacement_mark.h"
#include "manager/runtime_initialization.h"
#include "manager/toast_labels.h"
#include "manager/toast_table.h"
#include "platform/class_object_registration.h"
#include "platform/interface_ref.h"
#include "platform/recursive_lock.h"
#include "platform/winrt_notifications.h"

#include <memory>
#include <vector>

// One input's id and what the user entered in it.
struct ToastInputValue {
  WideString id;
  WideString value;
};

// What an event of a second-interface toast carries beyond its kind.
struct ToastEventDetails {
  INT32 reason = BrevanoteDismissalUnknown;
  HRESULT errorCode = S_OK;
  WideString arguments;
  UINT32 flags = 0; // BrevanoteEventFlags
  std::vector<ToastInputValue> inputs;
};

class ToastManager {
public:
  ToastManager() noexcept;
  // The last teardown, at unload.
  ~ToastManager();

  ToastManager(const ToastManager&) = delete;
  ToastManager& operator=(const ToastManager&) = delete;
  ToastManager(ToastManager&&) = delete;
  ToastManager& operator=(ToastManager&&) = delete;

  // The operations with a result raise a failing platform step as
  // ToastException, which the export's frame (api/guarded_export.h) turns
  // into its result; nothing is undone and no out-parameter is written.
  HRESULT InitializeToasts(ToastCallback* callback, PCWSTR shortcutName);
  void UnInitializeToasts();
  // Defined in toast/show_toast.cpp, beside the content it builds.
  HRESULT ShowToast(PCWSTR title, PCWSTR body, PCWSTR imagePath, INT32 lifetime, ToastId* outId);
  void HideToast(ToastId id);
  // Defined in mode/metro_mode.cpp.
  bool IsMetroMode() noexcept;

  // The second interface.
  HRESULT InitializeToastsWithOptions(const BrevanoteOptions* given);
  // Defined in toast/show_toast_with_content.cpp.
  HRESULT ShowToastWithContent(const BrevanoteToast* content, ToastId* outId);
  // Defined in toast/update_toast_progress.cpp.
  HRESULT UpdateToastProgress(PCWSTR tag, PCWSTR group, const BrevanoteProgress* given);
  HRESULT RemoveToast(ToastId id);
  HRESULT RemoveToastsByTag(PCWSTR tag, PCWSTR group);
  HRESULT RemoveToastGroup(PCWSTR group);
  HRESULT RemoveAllToasts();
  HRESULT GetNotificationSetting(INT32* setting);
  HRESULT GetToastCapabilities(UINT32* capabilities);

  void RecordToast(ToastId id, const InterfaceRef<winrt_toast::IToastNotification>& toast);
  InterfaceRef<winrt_toast::IToastNotification> TakeToast(ToastId id);
  // The same with the lock held by the caller.
  InterfaceRef<winrt_toast::IToastNotification> TakeToastLocked(ToastId id) noexcept;
  void DispatchToastEvent(ToastId id, INT32 kind) noexcept;
  // A second-interface toast's event: nothing reaches the host once `mark`
  // is set.
  void DispatchToastEvent(ToastId id, INT32 kind, const ToastEventDetails& details,
                          const ReplacementMark& mark) noexcept;

  // A click that the activator's Activate brought (activation/): the
  // arguments and inputs, copied before the call. S_OK once the handler
  // has been told or the click was told already; CO_E_SERVER_STOPPING
  // when no handler can take it.
  HRESULT DeliverActivation(ToastEventDetails details) noexcept;

  // Process exit: the platform may already be gone, so forget the table
  // without touching any platform object.
  void AbandonAtProcessExit() noexcept;

private:
  // Drops the callback, hides every recorded toast and clears the table.
  void ForgetAll();
  void EndOwnRuntimeInitialization() noexcept;
  static void HideNotification(winrt_toast::IToastNotification* toast, const AppIdText& appId);
  static void HideNotification(winrt_toast::IToastNotification* toast, PCWSTR appId);
  // The identity of the current initialization, copied under the lock.
  AppIdText AppId();
  // A toast taken out of the table to hide, and the identity to hide it
  // under, both in one hold of the lock.
  struct TakenToast {
    InterfaceRef<winrt_toast::IToastNotification> toast;
    AppIdText appId;
  };
  TakenToast TakeToastToHide(ToastId id);
  // Forgets the toast and tells the host, in one hold of the lock; null
  // details and mark for a toast of the first interface.
  void Dispatch(ToastId id, INT32 kind, const ToastEventDetails* details,
                const ReplacementMark* mark) noexcept;
  // With an activator registered: forgets what the toast's click would have
  // matched; false for a click that the activator told the host already.
  bool ForgetActivatorMatch(ToastId id, INT32 kind, const ToastEventDetails* details) noexcept;
  // Calls the second interface's handler, with the lock held by the caller.
  void NotifyHandler(ToastId id, INT32 kind, const ToastEventDetails* details) noexcept;
  // Records a second-interface toast under its label, forgetting the toast
  // it replaces (at most one carries a label) and marking its handler;
  // under the lock.
  void RecordLabelledToast(ToastId id, const InterfaceRef<winrt_toast::IToastNotification>& toast,
                           const ToastLabelView& label, MarkedHandler handler, const BrevanoteToast& content);
  // Registers the activator's class object, in place of none.
  void RegisterActivator(REFCLSID classId);
  // Ends the activator's registration and forgets what it matches; the
  // caller revokes what is handed back, outside the lock.
  ClassObjectRegistration TakeActivator();
  // What a click on the toast may carry, recorded while an activator is
  // registered; null content for a toast of ShowToast, which has none;
  // under the lock.
  void RecordClickArguments(ToastId id, const BrevanoteToast* content) noexcept;
  // The toast left the table: its click arguments are forgotten; under the
  // lock.
  void ForgetClickArguments(ToastId id) noexcept {
    if (activator_.Active()) {
      matches_->Forget(id);
    }
  }
  // Takes a toast that is removed out of the table and forgets its click
  // arguments; under the lock.
  InterfaceRef<winrt_toast::IToastNotification> TakeRemoved(ToastId id) noexcept;
  std::vector<InterfaceRef<winrt_toast::IToastNotification>> TakeRemoved(const std::vector<ToastId>& ids);
  // Hides the toasts taken out of the table, then removes the toasts with
  // this tag and group from the history of `identity` (any tag for a null
  // one, all of the program's for a null group).
  void RemoveFromHistory(const InterfaceRef<winrt_toast::IToastNotification>* shown, std::size_t count,
                         const AppIdText& identity, const LabelText* tag, const LabelText* group);

  // One of the two is set after a successful initialization, never both.
  ToastCallback* callback_ = nullptr;
  BrevanoteEventHandler handler_ = nullptr;
  void* handlerContext_ = nullptr;
  // Before the lock, which starts a cache line of its own (spinning waiters
  // read it): they fill what would be padding.
  bool abandoned_ = false;
  // The host's toast activator, while registered, and what its clicks are
  // matched against, which exists just as long: a host without one keeps
  // none.
  ClassObjectRegistration activator_;
  std::unique_ptr<ActivationMatches> matches_;
  // Destroyed after the destructor's body, which still asks it.
  RuntimeInitializations runtimeInitializations_;
  RecursiveLock lock_;
  ToastTable shownToasts_;
  ToastLabels labels_;
  // The application identity of every notifier; the shared one unless the
  // host gave its own.
  AppIdText appId_{kToastAppId};
};

// The module's one manager, constructed at load and destroyed at unload.
ToastManager& TheToastManager() noexcept;
