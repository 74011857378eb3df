// The stand-in toast notification service: manager statics, notifiers and
// toasts that keep their event registrations, tags, groups, expiration,
// transience, category, priority, the desktop's hints and bound data,
// and the notification history. A notifier hands what it shows and hides
// to the presenter of the process (presenter.h).
#pragma once

#include "platform/interface_ref.h"
#include "platform/standin/com_object.h"
#include "platform/standin/notifications/notification_data.h"
#include "platform/standin/notifications/presenter.h"
#include "platform/standin/notifications/xml_dom.h"
#include "platform/standin/utf8.h"
#include "platform/toast_desktop_hints.h"
#include "platform/winrt_notifications.h"

#include <mutex>
#include <string>
#include <vector>

namespace standin {

class ToastNotification final
    : public InspectableObject<winrt_toast::IToastNotification, winrt_toast::IToastNotification2,
                               winrt_toast::IToastNotification4, winrt_toast::IToastNotification6>,
      public PresentedToast {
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

  HRESULT STDMETHODCALLTYPE put_Tag(HSTRING value) noexcept override;
  HRESULT STDMETHODCALLTYPE get_Tag(HSTRING* value) noexcept override;
  HRESULT STDMETHODCALLTYPE put_Group(HSTRING value) noexcept override;
  HRESULT STDMETHODCALLTYPE get_Group(HSTRING* value) noexcept override;
  HRESULT STDMETHODCALLTYPE put_SuppressPopup(boolean value) noexcept override;

  HRESULT STDMETHODCALLTYPE get_Data(winrt_toast::INotificationData** value) noexcept override;
  HRESULT STDMETHODCALLTYPE put_Data(winrt_toast::INotificationData* value) noexcept override;
  HRESULT STDMETHODCALLTYPE get_Priority(winrt_toast::ToastNotificationPriority* value) noexcept override;
  HRESULT STDMETHODCALLTYPE put_Priority(winrt_toast::ToastNotificationPriority value) noexcept override;

  HRESULT STDMETHODCALLTYPE get_ExpiresOnReboot(boolean* value) noexcept override;
  HRESULT STDMETHODCALLTYPE put_ExpiresOnReboot(boolean value) noexcept override;

  ULONG STDMETHODCALLTYPE AddRef() noexcept override { return InspectableObject::AddRef(); }
  ULONG STDMETHODCALLTYPE Release() noexcept override { return InspectableObject::Release(); }

  // Takes the toast off the screen, then invokes every handler registered
  // for the event, on the calling thread. `detail` is the dismissal reason
  // or the failure's error code.
  // An Activated event carries the launch arguments (a click on the toast).
  void Deliver(ToastEvent event, INT32 detail = 0) override;
  // An Activated event with these arguments (a button's).
  void DeliverActivation(const WideString& arguments, const InputValues& inputs) override;

  // Whether the toast is up: shown, and neither hidden nor taken off by an
  // event since. PutUp and TakeDown answer whether it was not and was.
  bool PutUp();
  bool TakeDown();

  // Empty until set; the expiration in 100-ns ticks since 1601, 0 for none.
  WideString Tag() const;
  WideString Group() const;
  INT64 ExpiresAt() const;
  bool ExpiresOnReboot() const;
  // The native platform's category (platform/toast_category.h); empty
  // until set.
  void SetCategory(const WideString& category);
  WideString Category() const;

  // What the native platform's presenters take beside the content
  // (platform/toast_desktop_hints.h).
  HRESULT SetDesktopHints(const ToastDesktopHints& hints) noexcept;
  winrt_toast::ToastNotificationPriority Priority() const;

  // An update's data: its values replace those of the same keys, unless
  // both it and the toast's data are numbered and its number is the lower
  // (the platform shows the greatest; 0 always shows). False for such a
  // late one, which changes nothing.
  bool MergeData(const NotificationValues& update);
  NotificationValues Data() const;

  // The content as XML text, as the platform would read it.
  std::string ContentXml() const;
  // The texts and the image, as a person would see them, with the bound
  // values of the progress bar resolved from the data.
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
  WideString tag_;
  WideString group_;
  INT64 expiresAt_ = 0;
  bool expiresOnReboot_ = false;
  WideString category_;
  winrt_toast::ToastNotificationPriority priority_ = winrt_toast::ToastNotificationPriority_Default;
  INT64 expiresAfterMs_ = 0;       // the expiration, as a time from when it was set
  ToastDesktopHints desktopHints_; // without its hints, which hints_ copies
  std::vector<ContentView::Hint> hints_;
  NotificationValues data_;
  bool up_ = false;
};

// The notification history: the program's tagged toasts that were shown
// and have not left it. A toast leaves it when activated, closed by the
// user, hidden, removed, replaced by one with the same tag and group, or
// pushed out by newer ones; one that timed out stays.
std::vector<InterfaceRef<ToastNotification>> History(const std::string& appId);
// Forgets the whole history, of every program.
void ClearHistory();

// Every toast the module can hold was made by this service.
ToastNotification* AsStandinToast(winrt_toast::IToastNotification* toast);

} // namespace standin
