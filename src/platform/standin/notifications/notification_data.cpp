#include "platform/standin/notifications/notification_data.h"

#include "platform/interface_ref.h"
#include "platform/standin/com_object.h"
#include "platform/standin/notifications/string_text.h"
#include "platform/winrt_foundation.h"

#include <mutex>
#include <new>
#include <utility>

using winrt_foundation::IMapStringString;
using winrt_toast::INotificationData;

namespace standin {
namespace {

// E_BOUNDS, what a map answers for a key it lacks; MinGW 10 does not
// define it.
constexpr HRESULT kKeyNotFound = static_cast<HRESULT>(0x8000000Bu);

// One object answers for the data and for the map that get_Values hands
// out, as the platform's data holds its map for its whole life.
class NotificationData final : public InspectableObject<INotificationData, IMapStringString> {
public:
  HRESULT STDMETHODCALLTYPE get_Values(IMapStringString** value) noexcept override {
    if (value == nullptr) {
      return E_POINTER;
    }
    *value = nullptr;
    if (const HRESULT injected = EnterCall("INotificationData::get_Values"); FAILED(injected)) {
      return injected;
    }
    AddRef();
    *value = this;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_SequenceNumber(UINT32* value) noexcept override {
    if (value == nullptr) {
      return E_POINTER;
    }
    const std::lock_guard<std::mutex> hold(mutex_);
    *value = data_.sequence;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_SequenceNumber(UINT32 value) noexcept override {
    if (const HRESULT injected = EnterCall("INotificationData::put_SequenceNumber"); FAILED(injected)) {
      return injected;
    }
    const std::lock_guard<std::mutex> hold(mutex_);
    data_.sequence = value;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Lookup(HSTRING key, HSTRING* value) noexcept override {
    if (value == nullptr) {
      return E_POINTER;
    }
    *value = nullptr;
    try {
      const std::lock_guard<std::mutex> hold(mutex_);
      const auto found = data_.values.find(TextOf(key));
      if (found == data_.values.end()) {
        return kKeyNotFound;
      }
      return WindowsCreateString(found->second.c_str(), static_cast<UINT32>(found->second.size()), value);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }
  HRESULT STDMETHODCALLTYPE get_Size(UINT32* size) noexcept override {
    if (size == nullptr) {
      return E_POINTER;
    }
    const std::lock_guard<std::mutex> hold(mutex_);
    *size = static_cast<UINT32>(data_.values.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE HasKey(HSTRING key, boolean* found) noexcept override {
    if (found == nullptr) {
      return E_POINTER;
    }
    try {
      const std::lock_guard<std::mutex> hold(mutex_);
      *found = data_.values.count(TextOf(key)) != 0 ? TRUE : FALSE;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetView(IInspectable** view) noexcept override {
    if (view != nullptr) {
      *view = nullptr;
    }
    return UnexpectedCall("IMap<String, String>::GetView");
  }
  HRESULT STDMETHODCALLTYPE Insert(HSTRING key, HSTRING value, boolean* replaced) noexcept override {
    if (replaced == nullptr) {
      return E_POINTER;
    }
    *replaced = FALSE;
    if (const HRESULT injected = EnterCall("IMap<String, String>::Insert"); FAILED(injected)) {
      return injected;
    }
    try {
      const std::lock_guard<std::mutex> hold(mutex_);
      const auto [where, added] = data_.values.insert_or_assign(TextOf(key), TextOf(value));
      static_cast<void>(where);
      *replaced = added ? FALSE : TRUE;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Remove(HSTRING key) noexcept override {
    try {
      const std::lock_guard<std::mutex> hold(mutex_);
      return data_.values.erase(TextOf(key)) != 0 ? S_OK : kKeyNotFound;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }
  HRESULT STDMETHODCALLTYPE Clear() noexcept override {
    const std::lock_guard<std::mutex> hold(mutex_);
    data_.values.clear();
    return S_OK;
  }

  NotificationValues Snapshot() const {
    const std::lock_guard<std::mutex> hold(mutex_);
    return data_;
  }

private:
  ~NotificationData() override = default;

  mutable std::mutex mutex_;
  NotificationValues data_;
};

} // namespace

HRESULT GetNotificationDataFactory(REFIID iid, void** factory) {
  return QueryDefaultActivationFactory<NotificationData, INotificationData>(
      "NotificationData::ActivateInstance", iid, factory);
}

bool SnapshotOf(INotificationData* data, NotificationValues& snapshot) {
  const auto* standin = dynamic_cast<NotificationData*>(data);
  if (standin == nullptr) {
    return false;
  }
  snapshot = standin->Snapshot();
  return true;
}

WideString Resolve(const WideString& value, const std::map<WideString, WideString>& values) {
  if (value.size() < 2 || value.front() != WIDE('{') || value.back() != WIDE('}')) {
    return value;
  }
  const auto found = values.find(value.substr(1, value.size() - 2));
  return found == values.end() ? WideString() : found->second;
}

} // namespace standin
