#include "bench/bench_rig.h"

#include "platform/owned_string.h"
#include "platform/standin/notifications/presenter.h"
#include "platform/standin/notifications/toast_service.h"
#include "platform/standin/observer.h"
#include "platform/string_reference.h"
#include "support/clean_profile.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

using winrt_dom::IXmlDocument;
using winrt_dom::IXmlNamedNodeMap;
using winrt_dom::IXmlNode;
using winrt_dom::IXmlNodeList;
using winrt_dom::IXmlText;
using winrt_toast::IToastNotification;
using winrt_toast::IToastNotificationFactory;
using winrt_toast::IToastNotificationManagerStatics;
using winrt_toast::IToastNotifier;

namespace bench {
namespace {

std::string profileFolder;
ToastCallback* bareHost = nullptr;

// Shows nothing to anyone and keeps nothing: only the last toast shown, for
// the benchmark to raise its events.
class BenchPresenter final : public standin::ToastPresenter {
public:
  HRESULT Show(standin::PresentedToast& toast, const standin::ContentView& /*content*/,
               const std::string& /*appId*/) noexcept override {
    last = &toast;
    return S_OK;
  }
  void Hide(standin::PresentedToast& /*toast*/, const std::string& /*appId*/) noexcept override {}
  void Left(standin::PresentedToast& /*toast*/) noexcept override {}
  HRESULT Setting(winrt_toast::NotificationSetting* value) noexcept override {
    *value = winrt_toast::NotificationSetting_Enabled;
    return S_OK;
  }

  standin::PresentedToast* last = nullptr;
};
BenchPresenter presenter;

constexpr WCHAR kManagerClass[] = WIDE("Windows.UI.Notifications.ToastNotificationManager");
constexpr WCHAR kToastClass[] = WIDE("Windows.UI.Notifications.ToastNotification");
constexpr WCHAR kAppId[] = WIDE("Zalvorink Lab.QRN.Toasts");

// A bare host's delegate: tells the host its toast's id, as the module's
// handler does; kDetailed, the second interface's handler its event's
// details, and only that one looks for them. One shared static object
// serves where the id is not wanted.
template <bool kDetailed>
class BareHandler final : public winrt_toast::IToastActivatedHandler,
                          public winrt_toast::IToastDismissedHandler,
                          public winrt_toast::IToastFailedHandler {
public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID /*riid*/, void** object) noexcept override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  explicit BareHandler(ToastId id = 0, BrevanoteEventHandler detailed = nullptr) noexcept
      : id_(id), detailed_(detailed) {}
  ULONG STDMETHODCALLTYPE AddRef() noexcept override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() noexcept override {
    const ULONG remaining = --references_;
    if (remaining == 0) {
      delete this;
    }
    return remaining;
  }
  HRESULT STDMETHODCALLTYPE Invoke(IToastNotification* /*sender*/, IInspectable* args) noexcept override {
    if constexpr (!kDetailed) {
      return Tell(ToastEventActivated);
    }
    // What a host reads of a click: the arguments, kept as long as the call.
    BrevanoteToastEvent event = Event(ToastEventActivated);
    OwnedString arguments;
    WideString text;
    InterfaceRef<winrt_toast::IToastActivatedEventArgs> activated;
    if (args != nullptr &&
        SUCCEEDED(
            args->QueryInterface(IidOf<winrt_toast::IToastActivatedEventArgs>(), activated.PutVoid())) &&
        SUCCEEDED(activated->get_Arguments(arguments.Put()))) {
      text = arguments.Text();
      event.arguments = text.c_str();
    }
    detailed_(nullptr, &event);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Invoke(IToastNotification* /*sender*/,
                                   winrt_toast::IToastDismissedEventArgs* args) noexcept override {
    if constexpr (!kDetailed) {
      return Tell(ToastEventDismissed);
    }
    BrevanoteToastEvent event = Event(ToastEventDismissed);
    winrt_toast::ToastDismissalReason reason{};
    if (args != nullptr && SUCCEEDED(args->get_Reason(&reason))) {
      event.reason = reason;
    }
    detailed_(nullptr, &event);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Invoke(IToastNotification* /*sender*/,
                                   winrt_toast::IToastFailedEventArgs* args) noexcept override {
    if constexpr (!kDetailed) {
      return Tell(ToastEventFailed);
    }
    BrevanoteToastEvent event = Event(ToastEventFailed);
    HRESULT code = E_FAIL;
    if (args != nullptr && SUCCEEDED(args->get_ErrorCode(&code))) {
      event.errorCode = code;
    }
    detailed_(nullptr, &event);
    return S_OK;
  }

private:
  HRESULT Tell(int32_t kind) {
    bareHost->OnToastEvent(id_, kind);
    return S_OK;
  }
  BrevanoteToastEvent Event(int32_t kind) const noexcept {
    static const WCHAR noArguments[] = WIDE("");
    BrevanoteToastEvent event{};
    event.size = sizeof(event);
    event.id = id_;
    event.kind = kind;
    event.reason = BrevanoteDismissalUnknown;
    event.arguments = noArguments;
    return event;
  }
  std::atomic<ULONG> references_{1};
  const ToastId id_;
  // The second interface's handler, told the event's details; null for the
  // first interface's callback.
  const BrevanoteEventHandler detailed_;
};

// Never released to 0: its count starts with a reference of its own.
BareHandler<false> sharedHandler;

template <class Factory, std::size_t Size> InterfaceRef<Factory> FactoryOf(const WCHAR (&name)[Size]) {
  InterfaceRef<Factory> factory;
  const StringReference className(name);
  static_cast<void>(RoGetActivationFactory(className.Get(), IidOf<Factory>(), factory.PutVoid()));
  return factory;
}

void Append(IXmlDocument* document, IXmlNodeList* list, UINT32 index, const WCHAR* text) {
  InterfaceRef<IXmlNode> node;
  list->Item(index, node.Put());
  InterfaceRef<IXmlText> textNode;
  document->CreateTextNode(StringReference::Of(text).Get(), textNode.Put());
  InterfaceRef<IXmlNode> child;
  textNode->QueryInterface(IidOf<IXmlNode>(), child.PutVoid());
  InterfaceRef<IXmlNode> appended;
  node->AppendChild(child.Get(), appended.Put());
}

} // namespace

void PreparePlatform() {
  profileFolder = standin::MakeTemporaryFolder("brevanote-bench");
  if (profileFolder.empty()) {
    std::abort();
  }
  standin::ResetToCleanProfile(profileFolder);
  // Unobserved: neither side pays for the tests' call log and countdown.
  standin::InstallObserver(nullptr);
  standin::InstallPresenter(&presenter);
  // The bare side's own runtime initialization: the module's teardown ends
  // only the one the module made.
  static_cast<void>(RoInitialize(RO_INIT_SINGLETHREADED));
}

void EndPlatform() {
  RoUninitialize();
  std::error_code ignored;
  std::filesystem::remove_all(profileFolder, ignored);
}

Toast LastShown() {
  auto* toast = dynamic_cast<standin::ToastNotification*>(presenter.last);
  return Toast(static_cast<IToastNotification*>(toast));
}

void Raise(standin::ToastNotification* shown, Event event) {
  switch (event) {
  case Event::Activated:
    shown->Deliver(standin::ToastEvent::Activated);
    break;
  case Event::Dismissed:
    shown->Deliver(standin::ToastEvent::Dismissed, winrt_toast::ToastDismissalReason_UserCanceled);
    break;
  case Event::Failed:
    shown->Deliver(standin::ToastEvent::Failed, E_FAIL);
    break;
  }
}

void CountingHost::OnToastEvent(ToastId /*id*/, int32_t /*kind*/) {
  if (work_ > 0) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double, std::nano>(work_);
    while (std::chrono::steady_clock::now() < until) {
    }
  }
  events_.fetch_add(1, std::memory_order_relaxed);
}

void SetBareHost(ToastCallback* host) { bareHost = host; }

Toast BareShow(const WCHAR* title, const WCHAR* body, const WCHAR* imagePath, ToastId id,
               BrevanoteEventHandler detailed) {
  const auto statics = FactoryOf<IToastNotificationManagerStatics>(kManagerClass);
  if (!statics) {
    std::abort();
  }
  const bool image = imagePath != nullptr && imagePath[0] != 0;
  InterfaceRef<IXmlDocument> document;
  statics->GetTemplateContent(image ? winrt_toast::ToastTemplateType_ToastImageAndText02
                                    : winrt_toast::ToastTemplateType_ToastText02,
                              document.Put());
  if (image) {
    WCHAR url[MAX_PATH] = WIDE("file:///");
    StringCchCatW(url, MAX_PATH, imagePath);
    InterfaceRef<IXmlNodeList> images;
    document->GetElementsByTagName(StringReference(WIDE("image")).Get(), images.Put());
    InterfaceRef<IXmlNode> first;
    images->Item(0, first.Put());
    InterfaceRef<IXmlNamedNodeMap> attributes;
    first->get_Attributes(attributes.Put());
    InterfaceRef<IXmlNode> source;
    attributes->GetNamedItem(StringReference(WIDE("src")).Get(), source.Put());
    InterfaceRef<IXmlText> textNode;
    document->CreateTextNode(StringReference::Of(url).Get(), textNode.Put());
    InterfaceRef<IXmlNode> child;
    textNode->QueryInterface(IidOf<IXmlNode>(), child.PutVoid());
    InterfaceRef<IXmlNode> appended;
    source->AppendChild(child.Get(), appended.Put());
  }
  // The list goes where the module's goes, before the notifier is made:
  // which platform objects are alive decides where the heap puts the next
  // ones, the handler among them, and so what an event finds in its caches.
  {
    InterfaceRef<IXmlNodeList> texts;
    document->GetElementsByTagName(StringReference(WIDE("text")).Get(), texts.Put());
    Append(document.Get(), texts.Get(), 0, title);
    Append(document.Get(), texts.Get(), 1, body);
  }

  InterfaceRef<IToastNotifier> notifier;
  statics->CreateToastNotifierWithId(StringReference(kAppId).Get(), notifier.Put());
  const auto factory = FactoryOf<IToastNotificationFactory>(kToastClass);
  Toast toast;
  factory->CreateToastNotification(document.Get(), toast.Put());
  const auto registerHandler = [&toast](const auto& handler) {
    EventRegistrationToken token{};
    toast->add_Activated(handler.Get(), &token);
    toast->add_Dismissed(handler.Get(), &token);
    toast->add_Failed(handler.Get(), &token);
  };
  if (detailed != nullptr) {
    registerHandler(InterfaceRef<BareHandler<true>>::TakeOver(new BareHandler<true>(id, detailed)));
  } else {
    if (id == 0) {
      sharedHandler.AddRef();
    }
    registerHandler(
        InterfaceRef<BareHandler<false>>::TakeOver(id == 0 ? &sharedHandler : new BareHandler<false>(id)));
  }
  notifier->Show(toast.Get());
  return toast;
}

void BareHide(IToastNotification* toast) {
  const auto statics = FactoryOf<IToastNotificationManagerStatics>(kManagerClass);
  if (!statics) {
    std::abort();
  }
  InterfaceRef<IToastNotifier> notifier;
  statics->CreateToastNotifierWithId(StringReference(kAppId).Get(), notifier.Put());
  notifier->Hide(toast);
}

} // namespace bench
