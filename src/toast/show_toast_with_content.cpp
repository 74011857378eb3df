// ShowToastWithContent: a toast of the second interface. Like ShowToast,
// with a ToastGeneric document, a tag and group on every toast (the
// module's own when the host gives none, so that removal by id works), an
// expiration time, transience, a category, a high priority and the
// desktop's hints when asked for, and a handler
// that passes on the dismissal reason, the error code, the activation
// arguments and what the user entered in the toast's inputs.
#include "manager/names.h"
#include "manager/toast_manager.h"
#include "platform/activation_factory.h"
#include "platform/string_reference.h"
#include "platform/toast_category.h"
#include "platform/toast_desktop_hints.h"
#include "platform/toast_exception.h"
#include "platform/winrt_foundation.h"
#include "toast/desktop_hints.h"
#include "toast/generic_toast_content.h"
#include "toast/toast_event_handler.h"
#include "toast/toast_presentation.h"
#include "toast/toast_progress.h"

#include <vector>

using winrt_dom::IXmlDocument;
using winrt_foundation::IPropertyValueStatics;
using winrt_foundation::IReferenceDateTime;
using winrt_toast::IToastNotification;
using winrt_toast::IToastNotification2;
using winrt_toast::IToastNotification4;
using winrt_toast::IToastNotification6;

namespace {

constexpr WCHAR kPropertyValueClass[] = WIDE("Windows.Foundation.PropertyValue");

// The toast's tag and group: the host's own strings where it named them,
// read in place, else the module's.
class LabelOf {
public:
  LabelOf(const BrevanoteToast& content, ToastId id)
      : defaultTag_(HasText(content.tag) ? WideString() : DefaultTag(id)),
        tag_(HasText(content.tag) ? content.tag : defaultTag_.c_str()),
        group_(HasText(content.group) ? content.group : kToastGroup) {}
  PCWSTR Tag() const noexcept { return tag_; }
  PCWSTR Group() const noexcept { return group_; }

private:
  WideString defaultTag_;
  PCWSTR tag_;
  PCWSTR group_;
};

void SetLabel(IToastNotification* toast, const LabelOf& label) {
  const auto labelled = InterfaceRef<IToastNotification>(toast).Query<IToastNotification2>();
  const StringReference tag = StringReference::Of(label.Tag());
  RaiseIfFailed(labelled->put_Tag(tag.Get()));
  const StringReference group = StringReference::Of(label.Group());
  RaiseIfFailed(labelled->put_Group(group.Get()));
}

// Gone from the history `milliseconds` from now.
void SetExpiration(IToastNotification* toast, UINT32 milliseconds) {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const auto ticks =
      static_cast<INT64>((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
  constexpr INT64 kTicksPerMillisecond = 10000;
  const winrt_foundation::DateTime expiry{ticks + static_cast<INT64>(milliseconds) * kTicksPerMillisecond};

  const auto values = GetActivationFactory<IPropertyValueStatics>(kPropertyValueClass);
  InterfaceRef<IInspectable> boxed;
  RaiseIfFailed(values->CreateDateTime(expiry, boxed.Put()));
  const auto reference = boxed.Query<IReferenceDateTime>();
  RaiseIfFailed(toast->put_ExpirationTime(reference.Get()));
}

// The toast's later interface, or null on a build that lacks it.
template <class Interface> InterfaceRef<Interface> QueryIfPresent(IToastNotification* toast) {
  InterfaceRef<Interface> later;
  const HRESULT queried = toast->QueryInterface(IidOf<Interface>(), later.PutVoid());
  if (queried != E_NOINTERFACE) {
    RaiseIfFailed(queried);
  }
  return later;
}

// Not kept once it leaves the screen: the notification center drops it
// at the next restart. Builds before 18362 lack the interface and keep it
// as any other toast.
void SetTransient(IToastNotification* toast) {
  if (const auto sixth = QueryIfPresent<IToastNotification6>(toast)) {
    RaiseIfFailed(sixth->put_ExpiresOnReboot(TRUE));
  }
}

// Builds before 15063 lack the interface: there the toast keeps the
// default priority.
void SetHighPriority(IToastNotification* toast) {
  if (const auto fourth = QueryIfPresent<IToastNotification4>(toast)) {
    RaiseIfFailed(fourth->put_Priority(winrt_toast::ToastNotificationPriority_High));
  }
}

void SetDesktopHints(IToastNotification* toast, const BrevanoteToast& content) {
  ToastDesktopHints hints;
  hints.appLogo = HasText(content.appLogoPath);
  hints.lowPriority = content.priority == BrevanotePriorityLow;
  hints.neverExpire = content.neverExpire != 0;
  hints.noDefaultAction = content.noDefaultAction != 0;
  hints.bodyMarkup = content.bodyMarkup != 0;
  std::vector<DesktopHint> own;
  if (content.desktopHintCount > 0) {
    own = ReadDesktopHints(content);
    hints.hints = own.data();
    hints.hintCount = static_cast<UINT32>(own.size());
  }
  if (hints.appLogo || hints.lowPriority || hints.neverExpire || hints.noDefaultAction || hints.bodyMarkup ||
      hints.hintCount > 0) {
    RaiseIfFailed(SetToastDesktopHints(toast, hints));
  }
}

// The progress bar's first values, as the data its attributes are bound
// to. Builds before 15063 lack the interface, and drop the bar too: the
// toast shows without it.
void SetProgressData(IToastNotification* toast, const BrevanoteProgress& progress) {
  InterfaceRef<IToastNotification4> fourth;
  const HRESULT queried = toast->QueryInterface(IidOf<IToastNotification4>(), fourth.PutVoid());
  if (queried == E_NOINTERFACE) {
    return;
  }
  RaiseIfFailed(queried);
  const auto data = MakeProgressData(progress, NextProgressSequence());
  RaiseIfFailed(fourth->put_Data(data.Get()));
}

} // namespace

HRESULT ToastManager::ShowToastWithContent(const BrevanoteToast* content, ToastId* outId) {
  if (outId == nullptr || content == nullptr) {
    return E_INVALIDARG;
  }
  // From here on only the copy is read: a host of an older version passed
  // a shorter struct.
  const BrevanoteToast toast = ToastOfThisVersion(*content);
  if (const HRESULT checked = CheckToastContent(toast); FAILED(checked)) {
    return checked;
  }
  const ToastManagerStatics statics = GetToastManagerStatics();
  InterfaceRef<IXmlDocument> document = BuildGenericToastContent(toast);
  PreparedToast prepared = PrepareToast(statics.object.Get(), document.Get(), AppId().c_str());

  // Its construction takes the next id, which the module's tag names.
  auto handler = InterfaceRef<DetailedToastEventHandler>::TakeOver(new DetailedToastEventHandler());
  const ToastId id = handler->GetId();
  handler->KeepInputIds(toast);
  const LabelOf label(toast, id);
  SetLabel(prepared.toast.Get(), label);
  if (toast.expiryMs != 0) {
    SetExpiration(prepared.toast.Get(), toast.expiryMs);
  }
  if (toast.transient != 0) {
    SetTransient(prepared.toast.Get());
  }
  if (HasText(toast.category)) {
    RaiseIfFailed(SetToastCategory(prepared.toast.Get(), toast.category));
  }
  if (toast.priority == BrevanotePriorityHigh) {
    SetHighPriority(prepared.toast.Get());
  }
  SetDesktopHints(prepared.toast.Get(), toast);
  if (toast.progress != nullptr) {
    SetProgressData(prepared.toast.Get(), ProgressOfThisVersion(*toast.progress));
  }
  RegisterAndShow(prepared, handler.Get());

  // On screen: always recorded, its id always returned.
  RecordLabelledToast(id, prepared.toast,
                      ToastLabelView{label.Tag(), label.Group(), toast.progress != nullptr},
                      handler->Marked(), toast);
  *outId = id;
  return statics.result;
}
