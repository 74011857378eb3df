#include "platform/standin/notifications/toast_history.h"

#include "platform/standin/module_singleton.h"
#include "platform/standin/notifications/string_text.h"
#include "platform/standin/utf8.h"

#include <algorithm>
#include <mutex>

using winrt_toast::IToastNotificationHistory;

namespace standin {
namespace {

struct Entry {
  InterfaceRef<ToastNotification> toast;
  std::string appId;
};

struct Store {
  std::mutex mutex;
  std::vector<Entry> entries; // oldest first
};

Store& TheStore() { return ModuleSingleton<Store>(); }

// Takes the matching entries out; a null tag or group matches any. The
// caller releases them after the store's mutex.
std::vector<InterfaceRef<ToastNotification>> TakeMatching(const std::string& appId, const WideString* tag,
                                                          const WideString* group) {
  Store& store = TheStore();
  std::vector<InterfaceRef<ToastNotification>> taken;
  const std::lock_guard<std::mutex> hold(store.mutex);
  for (auto entry = store.entries.begin(); entry != store.entries.end();) {
    const bool matches = entry->appId == appId && (group == nullptr || entry->toast->Group() == *group) &&
                         (tag == nullptr || entry->toast->Tag() == *tag);
    if (matches) {
      taken.push_back(std::move(entry->toast));
      entry = store.entries.erase(entry);
    } else {
      ++entry;
    }
  }
  return taken;
}

// A removed toast that is still up leaves the screen too, as a hidden one
// does (the module hides the ones it records before it asks the history).
HRESULT Removed(const char* operation, const std::string& appId, const WideString* tag,
                const WideString* group) {
  if (const HRESULT injected = EnterCall(operation); FAILED(injected)) {
    return injected;
  }
  try {
    // An unknown tag or group is no error.
    for (const auto& toast : TakeMatching(appId, tag, group)) {
      if (toast->TakeDown()) {
        if (ToastPresenter* presenter = ChosenPresenter()) {
          presenter->Hide(*toast.Get(), appId);
        }
      }
    }
    // Toasts that earlier processes left up are the presenter's to find:
    // chosen here also when this process showed none.
    if (ToastPresenter* presenter = CurrentPresenter()) {
      presenter->Removed(appId, tag, group);
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

class ToastNotificationHistory final : public InspectableObject<IToastNotificationHistory> {
public:
  HRESULT STDMETHODCALLTYPE RemoveGroup(HSTRING /*group*/) noexcept override {
    // Without an application id: not for a program without package identity.
    return UnexpectedCall("IToastNotificationHistory::RemoveGroup");
  }
  HRESULT STDMETHODCALLTYPE RemoveGroupWithId(HSTRING group, HSTRING applicationId) noexcept override {
    const WideString groupName = TextOf(group);
    return Removed("RemoveGroupWithId", Narrow(applicationId), nullptr, &groupName);
  }
  HRESULT STDMETHODCALLTYPE RemoveGroupedTagWithId(HSTRING tag, HSTRING group,
                                                   HSTRING applicationId) noexcept override {
    const WideString tagName = TextOf(tag);
    const WideString groupName = TextOf(group);
    return Removed("RemoveGroupedTagWithId", Narrow(applicationId), &tagName, &groupName);
  }
  HRESULT STDMETHODCALLTYPE RemoveGroupedTag(HSTRING /*tag*/, HSTRING /*group*/) noexcept override {
    return UnexpectedCall("IToastNotificationHistory::RemoveGroupedTag");
  }
  HRESULT STDMETHODCALLTYPE Remove(HSTRING /*tag*/) noexcept override {
    return UnexpectedCall("IToastNotificationHistory::Remove");
  }
  HRESULT STDMETHODCALLTYPE Clear() noexcept override {
    return UnexpectedCall("IToastNotificationHistory::Clear");
  }
  HRESULT STDMETHODCALLTYPE ClearWithId(HSTRING applicationId) noexcept override {
    return Removed("ClearWithId", Narrow(applicationId), nullptr, nullptr);
  }

private:
  ~ToastNotificationHistory() override = default;
};

} // namespace

InterfaceRef<ToastNotification> AddToHistory(ToastNotification& toast, const std::string& appId) {
  const WideString tag = toast.Tag();
  if (tag.empty()) {
    // Only Clear could reach it; the module hides its untagged toasts.
    return {};
  }
  const WideString group = toast.Group();
  InterfaceRef<ToastNotification> replaced;
  std::vector<Entry> pushedOut;
  Store& store = TheStore();
  const std::lock_guard<std::mutex> hold(store.mutex);
  const auto same = std::find_if(store.entries.begin(), store.entries.end(), [&](const Entry& entry) {
    return entry.appId == appId && entry.toast->Tag() == tag && entry.toast->Group() == group;
  });
  if (same != store.entries.end()) {
    replaced = std::move(same->toast);
    store.entries.erase(same);
  }
  store.entries.push_back(Entry{InterfaceRef<ToastNotification>(&toast), appId});
  const auto programs = std::count_if(store.entries.begin(), store.entries.end(),
                                      [&appId](const Entry& entry) { return entry.appId == appId; });
  if (static_cast<std::size_t>(programs) > kHistoryPerProgram) {
    const auto oldest = std::find_if(store.entries.begin(), store.entries.end(),
                                     [&appId](const Entry& entry) { return entry.appId == appId; });
    pushedOut.push_back(std::move(*oldest));
    store.entries.erase(oldest);
  }
  return replaced;
}

void LeaveHistory(const ToastNotification& toast) {
  Store& store = TheStore();
  InterfaceRef<ToastNotification> gone;
  const std::lock_guard<std::mutex> hold(store.mutex);
  const auto found = std::find_if(store.entries.begin(), store.entries.end(),
                                  [&toast](const Entry& entry) { return entry.toast.Get() == &toast; });
  if (found != store.entries.end()) {
    gone = std::move(found->toast);
    store.entries.erase(found);
  }
}

std::vector<InterfaceRef<ToastNotification>> History(const std::string& appId) {
  Store& store = TheStore();
  std::vector<InterfaceRef<ToastNotification>> toasts;
  const std::lock_guard<std::mutex> hold(store.mutex);
  for (const Entry& entry : store.entries) {
    if (entry.appId == appId) {
      toasts.push_back(entry.toast);
    }
  }
  return toasts;
}

void ClearHistory() {
  Store& store = TheStore();
  std::vector<Entry> released;
  {
    const std::lock_guard<std::mutex> hold(store.mutex);
    released.swap(store.entries);
  }
  // Released outside the mutex: a toast's end releases the module's handlers.
}

HRESULT MakeHistory(IToastNotificationHistory** history) {
  try {
    *history = MakeObject<ToastNotificationHistory>();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

} // namespace standin
