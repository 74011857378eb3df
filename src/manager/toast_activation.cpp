// The manager's side of the host's toast activator: the registration of its
// class object, the click arguments of the toasts it may bring, and the
// delivery of what its Activate brings.
#include "manager/activator_factory.h"
#include "manager/toast_manager.h"
#include "platform/module_lifetime.h"

#include <memory>
#include <new>

void ToastManager::RegisterActivator(REFCLSID classId) {
  InterfaceRef<IUnknown> factory;
  std::unique_ptr<ActivationMatches> matches;
  try {
    factory = NewToastActivatorFactory();
    matches = std::make_unique<ActivationMatches>();
  } catch (const std::bad_alloc&) {
    throw ToastException(E_OUTOFMEMORY);
  }
  ClassObjectRegistration registered(classId, factory.Get());
  // COM holds code of the module from here on.
  KeepModuleLoaded();
  ClassObjectRegistration previous;
  const ScopedLock hold(lock_);
  previous = std::move(activator_);
  activator_ = std::move(registered);
  matches_ = std::move(matches);
}

ClassObjectRegistration ToastManager::TakeActivator() {
  const ScopedLock hold(lock_);
  matches_.reset();
  return std::move(activator_);
}

void ToastManager::RecordClickArguments(ToastId id, const BrevanoteToast* content) noexcept {
  if (!activator_.Active()) {
    return;
  }
  std::vector<WideString> arguments;
  try {
    // A toast without launch arguments is clicked with empty ones.
    const bool launch = content != nullptr && content->launchArguments != nullptr;
    arguments.emplace_back(launch ? content->launchArguments : WIDE(""));
    for (UINT32 at = 0; content != nullptr && at < content->buttonCount; ++at) {
      arguments.emplace_back(content->buttons[at].arguments);
    }
  } catch (const std::bad_alloc&) {
    return; // unrecorded: its click comes as one after exit
  }
  matches_->Record(id, std::move(arguments));
}

HRESULT ToastManager::DeliverActivation(ToastEventDetails details) noexcept {
  // Released after the lock is let go.
  InterfaceRef<winrt_toast::IToastNotification> taken;
  const ScopedLock hold(lock_);
  // Refused, never dropped: the system may offer the click again.
  if (handler_ == nullptr) {
    return CO_E_SERVER_STOPPING;
  }
  // A click through a class object that COM held on to after its
  // registration ended matches nothing.
  const ActivationMatches::Match match =
      matches_ ? matches_->TakeActivation(details.arguments) : ActivationMatches::Match{};
  if (match.outcome == ActivationMatches::Outcome::AlreadyTold) {
    return S_OK;
  }
  ToastId id = 0;
  details.flags = BrevanoteEventClickAfterExit;
  if (match.outcome == ActivationMatches::Outcome::Matched) {
    // As its own Activated event would: out of the table, with its id.
    taken = shownToasts_.Take(match.id);
    id = match.id;
    details.flags = 0;
  }
  NotifyHandler(id, ToastEventActivated, &details);
  return S_OK;
}
