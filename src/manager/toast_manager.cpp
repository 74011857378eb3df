#include "manager/toast_manager.h"

#include "manager/activator_clsid.h"
#include "manager/app_identity.h"
#include "manager/names.h"
#include "manager/toast_notifier.h"
#include "platform/activation_factory.h"
#include "platform/desktop_entry.h"
#include "platform/toast_exception.h"
#include "shortcut/app_registration.h"
#include "shortcut/shortcut_registration.h"

#include <new>

using winrt_toast::IToastNotification;
using winrt_toast::IToastNotificationManagerStatics;

ToastManager::ToastManager() noexcept = default;

ToastManager::~ToastManager() {
  if (abandoned_) {
    return;
  }
  TakeActivator().Revoke();
  ForgetAll();
  EndOwnRuntimeInitialization();
}

HRESULT ToastManager::InitializeToasts(ToastCallback* callback, PCWSTR shortcutName) {
  if (callback == nullptr || shortcutName == nullptr || shortcutName[0] == 0) {
    throw ToastException(E_INVALIDARG);
  }
  // S_FALSE (already single-threaded on this thread) counts as success.
  RaiseIfFailed(RoInitialize(RO_INIT_SINGLETHREADED));
  runtimeInitializations_.Made();

  EnsureShortcut(shortcutName);
  RaiseIfFailed(UseDesktopEntry(nullptr, nullptr));

  ClassObjectRegistration previous;
  const ScopedLock hold(lock_);
  appId_ = AppIdText(kToastAppId);
  callback_ = callback;
  handler_ = nullptr;
  handlerContext_ = nullptr;
  previous = TakeActivator();
  return S_OK;
}

HRESULT ToastManager::InitializeToastsWithOptions(const BrevanoteOptions* given) {
  if (given == nullptr || given->size < BREVANOTE_OPTIONS_SIZE_V1) {
    throw ToastException(E_INVALIDARG);
  }
  // From here on only the copy is read: a host of an older version passed
  // a shorter struct.
  const BrevanoteOptions options = OptionsOfThisVersion(*given);
  const INT32 policy = options.shortcutPolicy;
  const bool named = HasText(options.shortcutName);
  const bool knownPolicy = policy == BrevanoteShortcutCreate || policy == BrevanoteShortcutRequireExisting ||
                           policy == BrevanoteShortcutNone;
  if (!knownPolicy || (policy != BrevanoteShortcutNone && !named)) {
    throw ToastException(E_INVALIDARG);
  }
  const bool ownIdentity = HasText(options.appUserModelId);
  if (ownIdentity ? !IsValidAppId(options.appUserModelId)
                  : HasText(options.displayName) || HasText(options.iconPath)) {
    throw ToastException(E_INVALIDARG);
  }
  ActivatorClsid activator;
  const bool withActivator = HasText(options.activatorClsid);
  if ((withActivator && (!ownIdentity || !ParseActivatorClsid(options.activatorClsid, &activator))) ||
      !IsKnownActivatorRegistration(options.activatorRegistration) ||
      (HasText(options.desktopEntry) && !IsValidDesktopEntry(options.desktopEntry))) {
    throw ToastException(E_INVALIDARG);
  }
  const AppIdText appId(ownIdentity ? options.appUserModelId : kToastAppId);
  RaiseIfFailed(RoInitialize(RO_INIT_SINGLETHREADED));
  runtimeInitializations_.Made();

  if (policy == BrevanoteShortcutCreate) {
    EnsureShortcut(options.shortcutName, ownIdentity ? options.appUserModelId : nullptr,
                   withActivator ? &activator : nullptr);
  } else if (policy == BrevanoteShortcutRequireExisting) {
    RequireShortcut(options.shortcutName);
  }
  if (ownIdentity) {
    RegisterAppIdentity(appId.c_str(), options.displayName, options.iconPath);
  }
  if (withActivator && options.activatorRegistration == BrevanoteActivatorRegisterPerUser) {
    RegisterActivatorClass(appId.c_str(), activator.text, options.activatorArguments);
  }
  // Until the next initialization, which names its own or none.
  RaiseIfFailed(UseDesktopEntry(appId.c_str(), options.desktopEntry));

  {
    // Revoked once the lock is let go.
    ClassObjectRegistration previous;
    const ScopedLock hold(lock_);
    appId_ = appId;
    callback_ = nullptr;
    handler_ = options.handler;
    handlerContext_ = options.context;
    previous = TakeActivator();
  }
  // Last, with the handler in place: a click may arrive at once.
  if (withActivator) {
    RegisterActivator(activator.value);
  }
  return S_OK;
}

void ToastManager::UnInitializeToasts() {
  // First: no click reaches a handler that is going.
  TakeActivator().Revoke();
  ForgetAll();
  static_cast<void>(UseDesktopEntry(nullptr, nullptr));
  EndOwnRuntimeInitialization();
}

void ToastManager::EndOwnRuntimeInitialization() noexcept {
  // Only one that the module made on this thread and has not ended: an
  // unbalanced call would end the host's own, or, inside OnToastEvent, that
  // of the platform's delivering thread.
  if (runtimeInitializations_.Outstanding()) {
    RoUninitialize();
    runtimeInitializations_.Ended();
  }
}

void ToastManager::ForgetAll() {
  const ScopedLock hold(lock_);
  callback_ = nullptr;
  handler_ = nullptr;
  handlerContext_ = nullptr;
  labels_.Clear();
  // Ascending id order; a failed hide is swallowed and the walk goes on.
  // The platform may deliver the toast's own event on this thread while it
  // hides it, and that event takes the entry out of the table: the walk
  // holds its own reference and carries on from the id, which the table
  // allows for.
  //
  // Each toast leaves the table once hidden and ends with the walk's
  // reference, as a host that ends its toasts one by one ends them. The
  // emptied table keeps its arrays for the next initialization (the
  // manager's end frees them): freed here, right after the toasts' many
  // small blocks, an array of 64 KiB or more makes glibc merge all its
  // small free blocks at once (malloc_consolidate), over a quarter of the
  // teardown at 10^4 toasts.
  shownToasts_.VisitAscending([this](ToastId id, const ToastTable::Toast& toast) {
    HideNotification(toast.Get(), appId_);
    static_cast<void>(shownToasts_.Take(id));
  });
  appId_ = AppIdText(kToastAppId);
}

void ToastManager::HideToast(ToastId id) {
  const TakenToast taken = TakeToastToHide(id);
  if (taken.toast) {
    HideNotification(taken.toast.Get(), taken.appId);
  }
}

ToastManager::TakenToast ToastManager::TakeToastToHide(ToastId id) {
  // The toast and the identity in one hold; hidden outside it.
  const ScopedLock hold(lock_);
  return {TakeToastLocked(id), appId_};
}

AppIdText ToastManager::AppId() {
  const ScopedLock hold(lock_);
  return appId_;
}

void ToastManager::RecordToast(ToastId id, const InterfaceRef<IToastNotification>& toast) {
  const ScopedLock hold(lock_);
  // Replacing an entry releases the older toast without hiding it.
  shownToasts_.Put(id, toast);
  if (activator_.Active()) {
    RecordClickArguments(id, nullptr);
  }
}

InterfaceRef<IToastNotification> ToastManager::TakeToast(ToastId id) {
  const ScopedLock hold(lock_);
  return TakeToastLocked(id);
}

InterfaceRef<IToastNotification> ToastManager::TakeToastLocked(ToastId id) noexcept {
  ForgetClickArguments(id);
  return shownToasts_.Take(id);
}

void ToastManager::DispatchToastEvent(ToastId id, INT32 kind) noexcept {
  Dispatch(id, kind, nullptr, nullptr);
}

void ToastManager::DispatchToastEvent(ToastId id, INT32 kind, const ToastEventDetails& details,
                                      const ReplacementMark& mark) noexcept {
  Dispatch(id, kind, &details, &mark);
}

void ToastManager::Dispatch(ToastId id, INT32 kind, const ToastEventDetails* details,
                            const ReplacementMark* mark) noexcept {
  // Released after the lock is let go, as the last reference may end the
  // platform's toast.
  InterfaceRef<IToastNotification> taken;
  // One hold for both steps: the toast is forgotten (not hidden: it has
  // left the screen by itself) and the host told, with no other thread in
  // between.
  const ScopedLock hold(lock_);
  // A replaced toast left the table when it was replaced, and says nothing
  // more: the host was given the replacement's id in its place.
  if (mark != nullptr && mark->IsSet()) {
    return;
  }
  taken = shownToasts_.Take(id);
  if (activator_.Active() && !ForgetActivatorMatch(id, kind, details)) {
    return;
  }
  if (callback_ != nullptr) {
    try {
      callback_->OnToastEvent(id, kind);
    } catch (...) {
      // The host's exception must not unwind into the platform's thread.
    }
  } else if (handler_ != nullptr) {
    NotifyHandler(id, kind, details);
  }
}

bool ToastManager::ForgetActivatorMatch(ToastId id, INT32 kind, const ToastEventDetails* details) noexcept {
  if (kind != ToastEventActivated) {
    matches_->Forget(id);
    return true;
  }
  static const WideString noArguments;
  // A click that the activator delivered already is not told again.
  return matches_->TakeOwnActivation(id, details != nullptr ? details->arguments : noArguments);
}

void ToastManager::NotifyHandler(ToastId id, INT32 kind, const ToastEventDetails* details) noexcept {
  static const ToastEventDetails none;
  const ToastEventDetails& given = details != nullptr ? *details : none;
  BrevanoteToastEvent event{};
  event.size = sizeof(event);
  event.id = id;
  event.kind = kind;
  event.reason = kind == ToastEventDismissed ? given.reason : BrevanoteDismissalUnknown;
  event.errorCode = kind == ToastEventFailed ? given.errorCode : S_OK;
  event.arguments = given.arguments.c_str();
  event.flags = given.flags;
  // Small and rare (an activation with inputs): a failed allocation hands
  // the host the event without them rather than none.
  std::vector<BrevanoteInputValue> inputs;
  if (kind == ToastEventActivated && !given.inputs.empty()) {
    try {
      inputs.reserve(given.inputs.size());
      for (const ToastInputValue& each : given.inputs) {
        inputs.push_back(BrevanoteInputValue{each.id.c_str(), each.value.c_str()});
      }
    } catch (const std::bad_alloc&) {
      inputs.clear();
    }
    event.inputs = inputs.data();
    event.inputCount = static_cast<uint32_t>(inputs.size());
  }
  // A C function: nothing is thrown through it.
  handler_(handlerContext_, &event);
}

namespace {
// `appId` a PCWSTR or an AppIdText, whose length is known.
template <class AppId> void HideUnder(IToastNotification* toast, const AppId& appId) {
  try {
    const auto statics =
        GetActivationFactory<IToastNotificationManagerStatics>(kToastNotificationManagerClass);
    RaiseIfFailed(CreateToastNotifier(statics.Get(), appId)->Hide(toast));
  } catch (const ToastException&) {
    // Hiding is best effort: the toast is forgotten whether or not it left
    // the screen, and its later events still reach the host.
  }
}
} // namespace

void ToastManager::HideNotification(IToastNotification* toast, const AppIdText& appId) {
  HideUnder(toast, appId);
}

void ToastManager::HideNotification(IToastNotification* toast, PCWSTR appId) { HideUnder(toast, appId); }

void ToastManager::AbandonAtProcessExit() noexcept {
  // No lock: every other thread is already gone, and one of them may have
  // died holding it. The references are left to the ending process, since
  // releasing them would call into a platform that may be torn down.
  callback_ = nullptr;
  handler_ = nullptr;
  activator_.Abandon();
  using Table = decltype(shownToasts_);
  // Moved into storage that is never destroyed; the move allocates nothing.
  alignas(Table) static unsigned char forgotten[sizeof(Table)];
  new (forgotten) Table(std::move(shownToasts_));
  abandoned_ = true;
}

namespace {
// Constructed when the module is loaded, destroyed when it is unloaded.
ToastManager theManager;
} // namespace

ToastManager& TheToastManager() noexcept { return theManager; }
