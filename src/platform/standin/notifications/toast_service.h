// The stand-in toast notification service: manager statics, notifiers and
// toasts that keep their event registrations, and the "screen" on which
// shown toasts stay until they are hidden or an event takes them off.
#pragma once

#include "platform/interface_ref.h"
#include "platform/standin/com_object.h"
#include "platform/standin/notifications/xml_dom.h"
#include "platform/standin/utf8.h"
#include "platform/winrt_notifications.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace standin {

enum class ToastEvent { Activated, Dismissed, Failed };

class ToastNotification final : public InspectableObject<winrt_toast::IToastNotification> {
public:
  explicit ToastNotification(winrt_dom::IXmlDocument* content) noexcept;
  ToastNotification(const ToastNotification&) = delete;
  ToastNotification& operator=(const ToastNotification&) = delete;
  ToastNotification(ToastNotification&&) = delete;
  ToastNotification& operator=(ToastNotification&&) = delete;

  HRESULT STDMETHODCALLTYPE get_Content(winrt_dom::IXmlDocument** value) noexcept override;
  HRESULT STDMETHODCALLTYPE put_ExpirationTime(IInspectable* value) noexcept override;
  HRESULT STDMETHODCALLTYPE get_ExpirationTime(IInspectable** value) noexcept override;
  HRESULT STDMETHODCALLTYPE add_Dismissed(winrt_toast::IToastDismissedHandler* handler,
                                          EventRegistrationToken* token) noexcept override;
  HRESULT STDMETHODCALLTYPE remove_Dismissed(EventRegistrationToken token) noexcept override;
  HRESULT STDMETHODCALLTYPE add_Activated(winrt_toast::IToastActivatedHandler* handler,
                                          EventRegistrationToken* token) noexcept override;
  HRESULT STDMETHODCALLTYPE remove_Activated(EventRegistrationToken token) noexcept override;
  HRESULT STDMETHODCALLTYPE add_Failed(winrt_toast::IToastFailedHandler* handler,
                                       EventRegistrationToken* token) noexcept override;

  // Invokes every handler registered for the event, on the calling thread.
  // `detail` is the dismissal reason or the failure's error code.
  void Deliver(ToastEvent event, INT32 detail = 0);

  // The content as XML text, as the platform would read it.
  std::string ContentXml() const;
  // The texts and the image, as a person would see them.
  ContentView Content() const;
  std::size_t RegistrationCount() const;
  // The first Activated handler with a reference for the caller, or null:
  // a test that keeps it sees whether the module's handler ends.
  winrt_toast::IToastActivatedHandler* AddRefActivatedHandler() const;

private:
  ~ToastNotification() override;

  InterfaceRef<winrt_dom::IXmlDocument> content_;
  mutable std::mutex mutex_;
  std::vector<winrt_toast::IToastActivatedHandler*> activated_;
  std::vector<winrt_toast::IToastDismissedHandler*> dismissed_;
  std::vector<winrt_toast::IToastFailedHandler*> failed_;
  INT64 nextToken_ = 1;
};

// One line of what the screen saw, in order.
struct ScreenAction {
  enum Kind { Shown, Hidden } kind;
  ToastNotification* toast; // identity only; the log holds no reference
  std::string appId;
  std::string xml;
};

// The screen: the toasts shown and not yet taken off.
std::vector<InterfaceRef<ToastNotification>> OnScreen();
InterfaceRef<ToastNotification> LatestShown();
std::vector<ScreenAction> ScreenLog();
void ClearScreen();

// What every notifier's get_Setting answers in tests; Enabled after
// ClearScreen.
void SetNotificationSetting(winrt_toast::NotificationSetting setting);

// Called inside every successful Show, after the toast is on screen; a test
// uses it to deliver an event before ShowToast has returned.
void SetShowHook(std::function<void(ToastNotification&)> hook);
// Called inside every successful Hide, after the toast left the screen, on
// the hiding thread: a platform may deliver the toast's Dismissed event there.
void SetHideHook(std::function<void(ToastNotification&)> hook);

// Internal to the service.
void PutOnScreen(ToastNotification* toast, const std::string& appId);
void TakeOffScreen(ToastNotification* toast, const std::string& appId);
// Off the screen again, unlogged: the presentation could not show it.
void DropFromScreen(ToastNotification* toast);
ToastNotification* AsStandinToast(winrt_toast::IToastNotification* toast);
std::string Narrow(HSTRING text);

} // namespace standin
