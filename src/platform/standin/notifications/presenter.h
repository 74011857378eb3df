// Where shown toasts reach a person, and how what the person does comes
// back: the toast service hands every toast that it shows to the
// presenter of the process, with the texts, the image and the application
// identity, and the presenter raises the toast's events through
// PresentedToast. The presenter knows nothing else of the service.
#pragma once

#include "platform/platform.h"
#include "platform/standin/notifications/content_view.h"
#include "platform/winrt_notifications.h"

#include <string>

namespace standin {

enum class ToastEvent { Activated, Dismissed, Failed };

// A shown toast as its presenter holds it.
class PresentedToast {
public:
  virtual ULONG STDMETHODCALLTYPE AddRef() noexcept = 0;
  virtual ULONG STDMETHODCALLTYPE Release() noexcept = 0;
  // Raises the event on the calling thread: the toast leaves the screen,
  // then its handlers run. `detail` is the dismissal reason (-1 when the
  // platform told none) or the failure's error code.
  virtual void Deliver(ToastEvent event, INT32 detail) = 0;
  // Raises Activated with these arguments (a button's, where Deliver gives
  // a click on the toast itself) and what the user entered, which the
  // event's arguments hand out as UserInput.
  virtual void DeliverActivation(const WideString& arguments, const InputValues& inputs) = 0;

protected:
  ~PresentedToast() = default;
};

class ToastPresenter {
public:
  // Puts the toast up; a failure is Show's answer, and the toast is not up.
  virtual HRESULT Show(PresentedToast& toast, const ContentView& content,
                       const std::string& appId) noexcept = 0;
  // The notifier hid the toast (on the hiding thread, which may hold the
  // module's lock); its Dismissed event may follow, here or later.
  virtual void Hide(PresentedToast& toast, const std::string& appId) noexcept = 0;
  // The toast took an event and is off the screen: nothing more for it.
  virtual void Left(PresentedToast& toast) noexcept = 0;
  // Whether toasts reach a person (a notifier's Setting).
  virtual HRESULT Setting(winrt_toast::NotificationSetting* value) noexcept = 0;
  // A notifier's update of the toast with this tag and group: `toast` is
  // this process's shown one, or null when the process has none (a
  // presenter may know one of another process). *result is a
  // NotificationUpdateResult: 0 succeeded, 1 failed, 2 not found, which
  // is also the default.
  virtual HRESULT UpdateProgress(PresentedToast* /*toast*/, const std::string& /*appId*/,
                                 const WideString& /*tag*/, const WideString& /*group*/,
                                 const ContentView::Progress& /*progress*/, INT32* result) noexcept {
    *result = 2;
    return S_OK;
  }
  // The kToastCapability bits (platform/toast_capabilities.h) of what the
  // presenter can show and report; by default none.
  virtual HRESULT Capabilities(UINT32* capabilities) noexcept {
    *capabilities = 0;
    return S_OK;
  }
  // The history removed the program's toasts with this tag and group
  // (null: any). Those of this process were hidden before; a presenter
  // that keeps toasts of earlier processes takes those down here.
  virtual void Removed(const std::string& /*appId*/, const WideString* /*tag*/,
                       const WideString* /*group*/) noexcept {}

protected:
  ~ToastPresenter() = default;
};

// The presenter of the process: the one installed, else the build's own,
// chosen at the first toast shown.
ToastPresenter* CurrentPresenter() noexcept;
// Null before the first toast.
ToastPresenter* ChosenPresenter() noexcept;
// For a host of the service with a screen of its own (the tests' support);
// the presenter must outlive every later toast.
void InstallPresenter(ToastPresenter* presenter) noexcept;

// The build's own presenter, defined by what links the service: natively
// the desktop's notification server or the terminal (desktop/), in the
// Wine stand-in service its screen. Null: a shown toast goes nowhere.
ToastPresenter* DefaultPresenter() noexcept;

} // namespace standin
