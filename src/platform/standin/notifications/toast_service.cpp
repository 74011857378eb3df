#include "platform/standin/notifications/toast_service.h"

#include "platform/standin/notifications/activation_table.h"
#include "platform/standin/notifications/xml_dom.h"

#include "platform/standin/notifications/presenter.h"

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
  HRESULT STDMETHODCALLTYPE get_Reason(winrt_toast::ToastDismissalReason* value) noexcept override {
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

class ToastNotifier final : public InspectableObject<IToastNotifier> {
public:
  explicit ToastNotifier(std::string appId) : appId_(std::move(appId)) {}

  HRESULT STDMETHODCALLTYPE Show(IToastNotification* notification) noexcept override {
    if (const HRESULT injected = EnterCall("Show"); FAILED(injected)) {
      return injected;
    }
    ToastNotification* toast = AsStandinToast(notification);
    if (toast == nullptr) {
      return E_INVALIDARG;
    }
    ToastPresenter* presenter = CurrentPresenter();
    if (presenter == nullptr) {
      return S_OK;
    }
    try {
      return presenter->Show(*toast, toast->Content(), appId_);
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

class NotificationManagerStatics final : public InspectableObject<IToastNotificationManagerStatics> {
public:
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

HRESULT STDMETHODCALLTYPE ToastNotification::put_ExpirationTime(IInspectable* /*value*/) noexcept {
  // The module sets no expiration: its lifetime argument has no effect.
  return UnexpectedCall("put_ExpirationTime");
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
  // A toast that the user or the platform took away leaves the screen first.
  const InterfaceRef<ToastNotification> self(this);
  if (ToastPresenter* presenter = ChosenPresenter()) {
    presenter->Left(*this);
  }
  switch (event) {
  case ToastEvent::Activated: {
    InvokeAll(mutex_, activated_, this, static_cast<IInspectable*>(nullptr));
    break;
  }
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

std::string ToastNotification::ContentXml() const { return SerializeDocument(content_.Get()); }

ContentView ToastNotification::Content() const { return ViewDocument(content_.Get()); }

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

std::string Narrow(HSTRING text) {
  UINT32 length = 0;
  const WCHAR* buffer = WindowsGetStringRawBuffer(text, &length);
  return Narrow(buffer, length);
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
  if (className == WIDE("Windows.Data.Xml.Dom.XmlDocument")) {
    return GetXmlDocumentFactory(iid, factory);
  }
  return REGDB_E_CLASSNOTREG;
}

} // namespace standin
