#include "platform/standin/notifications/toast_service.h"

#include "platform/standin/notifications/activated_event_args.h"
#include "platform/standin/notifications/activation_table.h"
#include "platform/standin/notifications/notification_data.h"
#include "platform/standin/notifications/presenter.h"
#include "platform/standin/notifications/string_text.h"
#include "platform/standin/notifications/toast_history.h"
#include "platform/standin/notifications/xml_dom.h"
#include "platform/winrt_foundation.h"

#include <utility>

using winrt_dom::IXmlDocument;
using winrt_toast::IToastNotification;
using winrt_toast::IToastNotificationFactory;
using winrt_toast::IToastNotificationManagerStatics;
using winrt_toast::IToastNotifier;

namespace standin {
namespace {

class DismissedEventArgs final : public InspectableObject<winrt_toast::IToastDismissedEventArgs> {
public:
  explicit DismissedEventArgs(INT32 reason) noexcept : reason_(reason) {}
  // A reason outside the enumeration (a close whose reason the presenter
  // was not told) is none to answer.
  HRESULT STDMETHODCALLTYPE get_Reason(winrt_toast::ToastDismissalReason* value) noexcept override {
    *value = winrt_toast::ToastDismissalReason_UserCanceled;
    if (reason_ < winrt_toast::ToastDismissalReason_UserCanceled ||
        reason_ > winrt_toast::ToastDismissalReason_TimedOut) {
      return E_FAIL;
    }
    *value = static_cast<winrt_toast::ToastDismissalReason>(reason_);
    return S_OK;
  }

private:
  INT32 reason_;
};

class FailedEventArgs final : public InspectableObject<winrt_toast::IToastFailedEventArgs> {
public:
  explicit FailedEventArgs(HRESULT code) noexcept : code_(code) {}
  HRESULT STDMETHODCALLTYPE get_ErrorCode(HRESULT* value) noexcept override {
    *value = code_;
    return S_OK;
  }

private:
  HRESULT code_;
};

// The values an update names under the module's keys, for a presenter that
// may know the toast from another process: no title, which updates leave.
ContentView::Progress ProgressOfUpdate(const NotificationValues& update) {
  ContentView::Progress progress;
  progress.present = true;
  progress.value = Resolve(WIDE("{progressValue}"), update.values);
  progress.valueText = Resolve(WIDE("{progressValueString}"), update.values);
  progress.status = Resolve(WIDE("{progressStatus}"), update.values);
  return progress;
}

// "sequence key=value ...", the keys in order.
std::string DescribeData(const NotificationValues& data) {
  std::string text = std::to_string(data.sequence);
  for (const auto& [key, value] : data.values) {
    text += " " + Narrow(key) + "=" + Narrow(value);
  }
  return text;
}

// This program's latest toast in the history with the tag and group.
InterfaceRef<ToastNotification> FindShown(const std::string& appId, const WideString& tag,
                                          const WideString& group) {
  InterfaceRef<ToastNotification> found;
  for (auto& toast : History(appId)) {
    if (toast->Tag() == tag && toast->Group() == group) {
      found = std::move(toast);
    }
  }
  return found;
}

class ToastNotifier final : public InspectableObject<IToastNotifier, winrt_toast::IToastNotifier2> {
public:
  explicit ToastNotifier(std::string appId) : appId_(std::move(appId)) {}

  // A late update (a lower number than the toast's data) is dropped, as the
  // platform shows the greatest, and still succeeds: nothing failed.
  HRESULT STDMETHODCALLTYPE
  UpdateWithTagAndGroup(winrt_toast::INotificationData* data, HSTRING tag, HSTRING group,
                        winrt_toast::NotificationUpdateResult* result) noexcept override {
    if (result == nullptr) {
      return E_POINTER;
    }
    *result = winrt_toast::NotificationUpdateResult_Failed;
    if (const HRESULT injected = EnterCall("IToastNotifier2::UpdateWithTagAndGroup"); FAILED(injected)) {
      return injected;
    }
    try {
      NotificationValues update;
      if (!SnapshotOf(data, update)) {
        return E_INVALIDARG;
      }
      RecordArguments("UpdateWithTagAndGroup",
                      [&] { return Narrow(tag) + " " + Narrow(group) + " " + DescribeData(update); });
      const WideString tagName = TextOf(tag);
      const WideString groupName = TextOf(group);
      const InterfaceRef<ToastNotification> toast = FindShown(appId_, tagName, groupName);
      if (toast && !toast->MergeData(update)) {
        *result = winrt_toast::NotificationUpdateResult_Succeeded;
        return S_OK;
      }
      ToastPresenter* presenter = CurrentPresenter();
      INT32 answer = winrt_toast::NotificationUpdateResult_NotificationNotFound;
      if (presenter != nullptr) {
        const ContentView::Progress progress = toast ? toast->Content().progress : ProgressOfUpdate(update);
        const HRESULT asked =
            presenter->UpdateProgress(toast.Get(), appId_, tagName, groupName, progress, &answer);
        if (FAILED(asked)) {
          return asked;
        }
      }
      *result = static_cast<winrt_toast::NotificationUpdateResult>(answer);
      return S_OK;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }

  HRESULT STDMETHODCALLTYPE UpdateWithTag(winrt_toast::INotificationData* /*data*/, HSTRING /*tag*/,
                                          winrt_toast::NotificationUpdateResult* result) noexcept override {
    if (result != nullptr) {
      *result = winrt_toast::NotificationUpdateResult_Failed;
    }
    return UnexpectedCall("IToastNotifier2::UpdateWithTag");
  }

  HRESULT STDMETHODCALLTYPE Show(IToastNotification* notification) noexcept override {
    if (const HRESULT injected = EnterCall("Show"); FAILED(injected)) {
      return injected;
    }
    ToastNotification* toast = AsStandinToast(notification);
    if (toast == nullptr) {
      return E_INVALIDARG;
    }
    ToastPresenter* presenter = CurrentPresenter();
    try {
      const HRESULT shown = presenter == nullptr ? S_OK : presenter->Show(*toast, toast->Content(), appId_);
      if (FAILED(shown)) {
        return shown;
      }
      toast->PutUp();
      // The platform replaces a toast with the same tag and group in place:
      // the older one leaves the screen and the history without an event of
      // its own, as a notification server does with replaces_id.
      if (const auto replaced = AddToHistory(*toast, appId_)) {
        if (replaced->TakeDown() && presenter != nullptr) {
          presenter->Left(*replaced.Get());
        }
      }
      return S_OK;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }

  HRESULT STDMETHODCALLTYPE Hide(IToastNotification* notification) noexcept override {
    if (const HRESULT injected = EnterCall("Hide"); FAILED(injected)) {
      return injected;
    }
    ToastNotification* toast = AsStandinToast(notification);
    if (toast == nullptr) {
      return E_INVALIDARG;
    }
    toast->TakeDown();
    LeaveHistory(*toast);
    if (ToastPresenter* presenter = CurrentPresenter()) {
      presenter->Hide(*toast, appId_);
    }
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_Setting(winrt_toast::NotificationSetting* value) noexcept override {
    if (value == nullptr) {
      return E_POINTER;
    }
    if (const HRESULT injected = EnterCall("get_Setting"); FAILED(injected)) {
      return injected;
    }
    ToastPresenter* presenter = CurrentPresenter();
    if (presenter == nullptr) {
      *value = winrt_toast::NotificationSetting_Enabled;
      return S_OK;
    }
    return presenter->Setting(value);
  }

private:
  std::string appId_;
};

class NotificationManagerStatics final
    : public InspectableObject<IToastNotificationManagerStatics,
                               winrt_toast::IToastNotificationManagerStatics2> {
public:
  HRESULT STDMETHODCALLTYPE get_History(winrt_toast::IToastNotificationHistory** value) noexcept override {
    if (value == nullptr) {
      return E_POINTER;
    }
    *value = nullptr;
    if (const HRESULT injected = EnterCall("get_History"); FAILED(injected)) {
      return injected;
    }
    return MakeHistory(value);
  }

  HRESULT STDMETHODCALLTYPE CreateToastNotifier(IToastNotifier** result) noexcept override {
    *result = nullptr;
    return UnexpectedCall("CreateToastNotifier");
  }

  HRESULT STDMETHODCALLTYPE CreateToastNotifierWithId(HSTRING applicationId,
                                                      IToastNotifier** result) noexcept override {
    *result = nullptr;
    if (const HRESULT injected = EnterCall("CreateToastNotifierWithId"); FAILED(injected)) {
      return injected;
    }
    RecordArguments("CreateToastNotifierWithId", [applicationId] { return Narrow(applicationId); });
    try {
      *result = MakeObject<ToastNotifier>(Narrow(applicationId));
    } catch (...) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetTemplateContent(winrt_toast::ToastTemplateType type,
                                               IXmlDocument** result) noexcept override {
    *result = nullptr;
    if (const HRESULT injected = EnterCall("GetTemplateContent"); FAILED(injected)) {
      return injected;
    }
    return CreateTemplateDocument(type, result);
  }
};

class ToastNotificationFactory final : public InspectableObject<IToastNotificationFactory> {
public:
  HRESULT STDMETHODCALLTYPE CreateToastNotification(IXmlDocument* content,
                                                    IToastNotification** value) noexcept override {
    *value = nullptr;
    if (const HRESULT injected = EnterCall("CreateToastNotification"); FAILED(injected)) {
      return injected;
    }
    if (content == nullptr) {
      return E_INVALIDARG;
    }
    *value = MakeObject<ToastNotification>(content);
    return S_OK;
  }
};

// A boxed DateTime, as the module hands a toast its expiration.
class BoxedDateTime final : public InspectableObject<winrt_foundation::IReferenceDateTime> {
public:
  explicit BoxedDateTime(winrt_foundation::DateTime value) noexcept : value_(value) {}
  HRESULT STDMETHODCALLTYPE get_Value(winrt_foundation::DateTime* value) noexcept override {
    if (value == nullptr) {
      return E_POINTER;
    }
    *value = value_;
    return S_OK;
  }

  winrt_foundation::DateTime Value() const noexcept { return value_; }

private:
  winrt_foundation::DateTime value_;
};

// Windows.Foundation.PropertyValue: only the DateTime box is made.
class PropertyValueStatics final : public InspectableObject<winrt_foundation::IPropertyValueStatics> {
public:
  HRESULT STDMETHODCALLTYPE CreateDateTime(winrt_foundation::DateTime value,
                                           IInspectable** result) noexcept override {
    if (result == nullptr) {
      return E_POINTER;
    }
    *result = nullptr;
    if (const HRESULT injected = EnterCall("CreateDateTime"); FAILED(injected)) {
      return injected;
    }
    try {
      *result = MakeObject<BoxedDateTime>(value);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE CreateEmpty(IInspectable** value) noexcept override { return Refused(value); }
  HRESULT STDMETHODCALLTYPE CreateUInt8(BYTE /*value*/, IInspectable** result) noexcept override {
    return Refused(result);
  }
  HRESULT STDMETHODCALLTYPE CreateInt16(std::int16_t /*value*/, IInspectable** result) noexcept override {
    return Refused(result);
  }
  HRESULT STDMETHODCALLTYPE CreateUInt16(std::uint16_t /*value*/, IInspectable** result) noexcept override {
    return Refused(result);
  }
  HRESULT STDMETHODCALLTYPE CreateInt32(INT32 /*value*/, IInspectable** result) noexcept override {
    return Refused(result);
  }
  HRESULT STDMETHODCALLTYPE CreateUInt32(UINT32 /*value*/, IInspectable** result) noexcept override {
    return Refused(result);
  }
  HRESULT STDMETHODCALLTYPE CreateInt64(INT64 /*value*/, IInspectable** result) noexcept override {
    return Refused(result);
  }
  HRESULT STDMETHODCALLTYPE CreateUInt64(std::uint64_t /*value*/, IInspectable** result) noexcept override {
    return Refused(result);
  }
  HRESULT STDMETHODCALLTYPE CreateSingle(float /*value*/, IInspectable** result) noexcept override {
    return Refused(result);
  }
  HRESULT STDMETHODCALLTYPE CreateDouble(double /*value*/, IInspectable** result) noexcept override {
    return Refused(result);
  }
  HRESULT STDMETHODCALLTYPE CreateChar16(WCHAR /*value*/, IInspectable** result) noexcept override {
    return Refused(result);
  }
  HRESULT STDMETHODCALLTYPE CreateBoolean(boolean /*value*/, IInspectable** result) noexcept override {
    return Refused(result);
  }
  HRESULT STDMETHODCALLTYPE CreateString(HSTRING /*value*/, IInspectable** result) noexcept override {
    return Refused(result);
  }
  HRESULT STDMETHODCALLTYPE CreateInspectable(IInspectable* /*value*/,
                                              IInspectable** result) noexcept override {
    return Refused(result);
  }
  HRESULT STDMETHODCALLTYPE CreateGuid(GUID /*value*/, IInspectable** result) noexcept override {
    return Refused(result);
  }

private:
  static HRESULT Refused(IInspectable** result) noexcept {
    if (result != nullptr) {
      *result = nullptr;
    }
    return UnexpectedCall("IPropertyValueStatics: a value other than a DateTime");
  }
};

template <class Handler> void ReleaseAll(std::vector<Handler*>& handlers) {
  for (Handler* handler : handlers) {
    handler->Release();
    Count(Counter::Handlers, -1);
  }
  handlers.clear();
}

template <class Handler, class Args>
void InvokeAll(std::mutex& mutex, const std::vector<Handler*>& registered, IToastNotification* sender,
               Args* args) {
  std::vector<Handler*> handlers;
  {
    const std::lock_guard<std::mutex> hold(mutex);
    handlers = registered;
    for (Handler* handler : handlers) {
      handler->AddRef();
    }
  }
  // Outside the toast's mutex: a handler may call back into the platform.
  for (Handler* handler : handlers) {
    static_cast<void>(handler->Invoke(sender, args));
    handler->Release();
  }
}

} // namespace

ToastNotification::ToastNotification(IXmlDocument* content) noexcept : content_(content) {}

ToastNotification::~ToastNotification() {
  ReleaseAll(activated_);
  ReleaseAll(dismissed_);
  ReleaseAll(failed_);
}

HRESULT STDMETHODCALLTYPE ToastNotification::get_Content(IXmlDocument** value) noexcept {
  *value = nullptr;
  return UnexpectedCall("get_Content");
}

HRESULT STDMETHODCALLTYPE ToastNotification::put_ExpirationTime(IInspectable* value) noexcept {
  if (const HRESULT injected = EnterCall("put_ExpirationTime"); FAILED(injected)) {
    return injected;
  }
  // Null clears it; anything else must be a boxed DateTime.
  // The platform reads its own box, not through the module's calls.
  INT64 ticks = 0;
  if (value != nullptr) {
    const auto* boxed = dynamic_cast<BoxedDateTime*>(value);
    if (boxed == nullptr) {
      return E_INVALIDARG;
    }
    ticks = boxed->Value().UniversalTime;
  }
  // How long the host gave it, counted from now: what a server that counts
  // from its own showing is told, not shortened by the time until then.
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const auto nowTicks =
      static_cast<INT64>((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
  constexpr INT64 kTicksPerMillisecond = 10000;
  const INT64 ahead =
      ticks > nowTicks
          ? static_cast<INT64>(static_cast<std::uint64_t>(ticks) - static_cast<std::uint64_t>(nowTicks))
          : 0;
  const std::lock_guard<std::mutex> hold(mutex_);
  expiresAt_ = ticks;
  expiresAfterMs_ = ticks == 0 ? 0 : (ahead + kTicksPerMillisecond / 2) / kTicksPerMillisecond;
  return S_OK;
}

namespace {
// The platform's limit on a tag or group from build 15063 on.
constexpr UINT32 kMaxLabel = 64;

HRESULT SetLabel(const char* operation, std::mutex& mutex, WideString& label, HSTRING value) {
  if (const HRESULT injected = EnterCall(operation); FAILED(injected)) {
    return injected;
  }
  UINT32 length = 0;
  PCWSTR text = WindowsGetStringRawBuffer(value, &length);
  // An empty one is refused, as is one beyond the limit.
  if (length == 0 || length > kMaxLabel) {
    return E_INVALIDARG;
  }
  try {
    const std::lock_guard<std::mutex> hold(mutex);
    label.assign(text, length);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}
} // namespace

HRESULT STDMETHODCALLTYPE ToastNotification::put_Tag(HSTRING value) noexcept {
  return SetLabel("put_Tag", mutex_, tag_, value);
}

HRESULT STDMETHODCALLTYPE ToastNotification::put_Group(HSTRING value) noexcept {
  return SetLabel("put_Group", mutex_, group_, value);
}

HRESULT STDMETHODCALLTYPE ToastNotification::get_Tag(HSTRING* value) noexcept {
  if (value != nullptr) {
    *value = nullptr;
  }
  return UnexpectedCall("IToastNotification2::get_Tag");
}

HRESULT STDMETHODCALLTYPE ToastNotification::get_Group(HSTRING* value) noexcept {
  if (value != nullptr) {
    *value = nullptr;
  }
  return UnexpectedCall("IToastNotification2::get_Group");
}

HRESULT STDMETHODCALLTYPE ToastNotification::put_SuppressPopup(boolean /*value*/) noexcept {
  return UnexpectedCall("IToastNotification2::put_SuppressPopup");
}

HRESULT STDMETHODCALLTYPE
ToastNotification::get_Priority(winrt_toast::ToastNotificationPriority* value) noexcept {
  if (value != nullptr) {
    *value = winrt_toast::ToastNotificationPriority_Default;
  }
  return UnexpectedCall("IToastNotification4::get_Priority");
}

HRESULT STDMETHODCALLTYPE
ToastNotification::put_Priority(winrt_toast::ToastNotificationPriority value) noexcept {
  if (const HRESULT injected = EnterCall("put_Priority"); FAILED(injected)) {
    return injected;
  }
  if (value != winrt_toast::ToastNotificationPriority_Default &&
      value != winrt_toast::ToastNotificationPriority_High) {
    return E_INVALIDARG;
  }
  const std::lock_guard<std::mutex> hold(mutex_);
  priority_ = value;
  return S_OK;
}

winrt_toast::ToastNotificationPriority ToastNotification::Priority() const {
  const std::lock_guard<std::mutex> hold(mutex_);
  return priority_;
}

HRESULT ToastNotification::SetDesktopHints(const ToastDesktopHints& hints) noexcept {
  try {
    std::vector<ContentView::Hint> copied;
    copied.reserve(hints.hintCount);
    for (UINT32 index = 0; index < hints.hintCount; ++index) {
      const DesktopHint& each = hints.hints[index];
      copied.push_back({each.name != nullptr ? WideString(each.name) : WideString(), each.type,
                        each.text != nullptr ? WideString(each.text) : WideString(), each.integer,
                        each.real});
    }
    const std::lock_guard<std::mutex> hold(mutex_);
    desktopHints_ = hints;
    desktopHints_.hints = nullptr; // the caller's, for the call only
    hints_ = std::move(copied);
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT STDMETHODCALLTYPE ToastNotification::get_ExpiresOnReboot(boolean* value) noexcept {
  if (value != nullptr) {
    *value = 0;
  }
  return UnexpectedCall("IToastNotification6::get_ExpiresOnReboot");
}

HRESULT STDMETHODCALLTYPE ToastNotification::put_ExpiresOnReboot(boolean value) noexcept {
  if (const HRESULT injected = EnterCall("put_ExpiresOnReboot"); FAILED(injected)) {
    return injected;
  }
  const std::lock_guard<std::mutex> hold(mutex_);
  expiresOnReboot_ = value != 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ToastNotification::get_Data(winrt_toast::INotificationData** value) noexcept {
  if (value != nullptr) {
    *value = nullptr;
  }
  return UnexpectedCall("IToastNotification4::get_Data");
}

HRESULT STDMETHODCALLTYPE ToastNotification::put_Data(winrt_toast::INotificationData* value) noexcept {
  if (const HRESULT injected = EnterCall("IToastNotification4::put_Data"); FAILED(injected)) {
    return injected;
  }
  try {
    NotificationValues data;
    if (!SnapshotOf(value, data)) {
      return E_INVALIDARG;
    }
    RecordArguments("put_Data", [&] { return DescribeData(data); });
    const std::lock_guard<std::mutex> hold(mutex_);
    data_ = std::move(data);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

bool ToastNotification::MergeData(const NotificationValues& update) {
  const std::lock_guard<std::mutex> hold(mutex_);
  if (update.sequence != 0 && data_.sequence != 0 && update.sequence < data_.sequence) {
    return false;
  }
  for (const auto& [key, value] : update.values) {
    data_.values[key] = value;
  }
  if (update.sequence != 0) {
    data_.sequence = update.sequence;
  }
  return true;
}

NotificationValues ToastNotification::Data() const {
  const std::lock_guard<std::mutex> hold(mutex_);
  return data_;
}

bool ToastNotification::ExpiresOnReboot() const {
  const std::lock_guard<std::mutex> hold(mutex_);
  return expiresOnReboot_;
}

void ToastNotification::SetCategory(const WideString& category) {
  const std::lock_guard<std::mutex> hold(mutex_);
  category_ = category;
}

WideString ToastNotification::Category() const {
  const std::lock_guard<std::mutex> hold(mutex_);
  return category_;
}

WideString ToastNotification::Tag() const {
  const std::lock_guard<std::mutex> hold(mutex_);
  return tag_;
}

WideString ToastNotification::Group() const {
  const std::lock_guard<std::mutex> hold(mutex_);
  return group_;
}

INT64 ToastNotification::ExpiresAt() const {
  const std::lock_guard<std::mutex> hold(mutex_);
  return expiresAt_;
}

bool ToastNotification::PutUp() {
  const std::lock_guard<std::mutex> hold(mutex_);
  return !std::exchange(up_, true);
}

bool ToastNotification::TakeDown() {
  const std::lock_guard<std::mutex> hold(mutex_);
  return std::exchange(up_, false);
}

HRESULT STDMETHODCALLTYPE ToastNotification::get_ExpirationTime(IInspectable** value) noexcept {
  *value = nullptr;
  return UnexpectedCall("get_ExpirationTime");
}

HRESULT STDMETHODCALLTYPE ToastNotification::remove_Dismissed(EventRegistrationToken /*token*/) noexcept {
  return UnexpectedCall("remove_Dismissed");
}

HRESULT STDMETHODCALLTYPE ToastNotification::remove_Activated(EventRegistrationToken /*token*/) noexcept {
  return UnexpectedCall("remove_Activated");
}

namespace {
template <class Handler>
HRESULT Register(const char* operation, std::mutex& mutex, std::vector<Handler*>& handlers, Handler* handler,
                 EventRegistrationToken* token, INT64& nextToken) {
  if (const HRESULT injected = EnterCall(operation); FAILED(injected)) {
    return injected;
  }
  if (handler == nullptr || token == nullptr) {
    return E_INVALIDARG;
  }
  const std::lock_guard<std::mutex> hold(mutex);
  handlers.push_back(handler);
  handler->AddRef();
  Count(Counter::Handlers, +1);
  token->value = nextToken++;
  return S_OK;
}
} // namespace

HRESULT STDMETHODCALLTYPE ToastNotification::add_Dismissed(winrt_toast::IToastDismissedHandler* handler,
                                                           EventRegistrationToken* token) noexcept {
  return Register("add_Dismissed", mutex_, dismissed_, handler, token, nextToken_);
}

HRESULT STDMETHODCALLTYPE ToastNotification::add_Activated(winrt_toast::IToastActivatedHandler* handler,
                                                           EventRegistrationToken* token) noexcept {
  return Register("add_Activated", mutex_, activated_, handler, token, nextToken_);
}

HRESULT STDMETHODCALLTYPE ToastNotification::add_Failed(winrt_toast::IToastFailedHandler* handler,
                                                        EventRegistrationToken* token) noexcept {
  return Register("add_Failed", mutex_, failed_, handler, token, nextToken_);
}

void ToastNotification::Deliver(ToastEvent event, INT32 detail) {
  if (event == ToastEvent::Activated) {
    // A click on the toast itself carries its launch arguments.
    DeliverActivation(Content().launch, {});
    return;
  }
  // A toast that the user or the platform took away leaves the screen first,
  // and the history unless it timed out.
  const InterfaceRef<ToastNotification> self(this);
  TakeDown();
  if (event != ToastEvent::Dismissed || detail != winrt_toast::ToastDismissalReason_TimedOut) {
    LeaveHistory(*this);
  }
  if (ToastPresenter* presenter = ChosenPresenter()) {
    presenter->Left(*this);
  }
  switch (event) {
  case ToastEvent::Activated:
    break;
  case ToastEvent::Dismissed: {
    const auto args = InterfaceRef<DismissedEventArgs>::TakeOver(MakeObject<DismissedEventArgs>(detail));
    InvokeAll(mutex_, dismissed_, this, static_cast<winrt_toast::IToastDismissedEventArgs*>(args.Get()));
    break;
  }
  case ToastEvent::Failed: {
    const auto args = InterfaceRef<FailedEventArgs>::TakeOver(MakeObject<FailedEventArgs>(detail));
    InvokeAll(mutex_, failed_, this, static_cast<winrt_toast::IToastFailedEventArgs*>(args.Get()));
    break;
  }
  }
}

void ToastNotification::DeliverActivation(const WideString& arguments, const InputValues& inputs) {
  const InterfaceRef<ToastNotification> self(this);
  TakeDown();
  LeaveHistory(*this);
  if (ToastPresenter* presenter = ChosenPresenter()) {
    presenter->Left(*this);
  }
  const InterfaceRef<IInspectable> args = MakeActivatedEventArgs(arguments, inputs);
  InvokeAll(mutex_, activated_, this, args.Get());
}

std::string ToastNotification::ContentXml() const { return SerializeDocument(content_.Get()); }

ContentView ToastNotification::Content() const {
  const std::lock_guard<std::mutex> hold(mutex_);
  ContentView view = ViewDocument(content_.Get(), desktopHints_.appLogo);
  view.tag = tag_;
  view.group = group_;
  view.expiresAt = expiresAt_;
  view.expiresAfterMs = expiresAfterMs_;
  view.expiresOnReboot = expiresOnReboot_;
  view.category = category_;
  view.highPriority = priority_ == winrt_toast::ToastNotificationPriority_High;
  view.lowPriority = desktopHints_.lowPriority;
  view.neverExpires = desktopHints_.neverExpire;
  view.noDefaultAction = desktopHints_.noDefaultAction;
  view.bodyMarkup = desktopHints_.bodyMarkup;
  view.hints = hints_;
  ContentView::Progress& progress = view.progress;
  progress.title = Resolve(progress.title, data_.values);
  progress.value = Resolve(progress.value, data_.values);
  progress.valueText = Resolve(progress.valueText, data_.values);
  progress.status = Resolve(progress.status, data_.values);
  return view;
}

winrt_toast::IToastActivatedHandler* ToastNotification::AddRefActivatedHandler() const {
  const std::lock_guard<std::mutex> hold(mutex_);
  if (activated_.empty()) {
    return nullptr;
  }
  activated_.front()->AddRef();
  return activated_.front();
}

std::size_t ToastNotification::RegistrationCount() const {
  const std::lock_guard<std::mutex> hold(mutex_);
  return activated_.size() + dismissed_.size() + failed_.size();
}

ToastNotification* AsStandinToast(IToastNotification* toast) {
  return dynamic_cast<ToastNotification*>(toast);
}

HRESULT GetActivationFactory(const WideString& className, REFIID iid, void** factory) {
  *factory = nullptr;
  if (className == WIDE("Windows.UI.Notifications.ToastNotificationManager")) {
    const auto statics =
        InterfaceRef<NotificationManagerStatics>::TakeOver(MakeObject<NotificationManagerStatics>());
    return statics->QueryAmong(iid, factory);
  }
  if (className == WIDE("Windows.UI.Notifications.ToastNotification")) {
    const auto toastFactory =
        InterfaceRef<ToastNotificationFactory>::TakeOver(MakeObject<ToastNotificationFactory>());
    return toastFactory->QueryAmong(iid, factory);
  }
  if (className == WIDE("Windows.Foundation.PropertyValue")) {
    const auto values = InterfaceRef<PropertyValueStatics>::TakeOver(MakeObject<PropertyValueStatics>());
    return values->QueryAmong(iid, factory);
  }
  if (className == WIDE("Windows.UI.Notifications.NotificationData")) {
    return GetNotificationDataFactory(iid, factory);
  }
  if (className == WIDE("Windows.Data.Xml.Dom.XmlDocument")) {
    return GetXmlDocumentFactory(iid, factory);
  }
  return REGDB_E_CLASSNOTREG;
}

} // namespace standin
