// ToastEventHandler: one per shown toast. It gives the toast its id and
// turns the platform's Activated, Dismissed and Failed events into
// DispatchToastEvent calls.
#pragma once

#include "brevanote.h"
#include "platform/winrt_notifications.h"

#include <atomic>

class ToastEventHandler final : public winrt_toast::IToastActivatedHandler,
                                public winrt_toast::IToastDismissedHandler,
                                public winrt_toast::IToastFailedHandler {
public:
  // What the handler passes on: the kind alone, or, for a toast of the
  // second interface, the reason, the error code and the arguments too.
  enum class Detail { KindOnly, Full };

  // Count 1, owned by the creator; takes the next ToastId.
  explicit ToastEventHandler(Detail detail = Detail::KindOnly) noexcept;

  ToastEventHandler(const ToastEventHandler&) = delete;
  ToastEventHandler& operator=(const ToastEventHandler&) = delete;
  ToastEventHandler(ToastEventHandler&&) = delete;
  ToastEventHandler& operator=(ToastEventHandler&&) = delete;

  ToastId GetId() const noexcept { return id_; }

  winrt_toast::IToastActivatedHandler* ActivatedEntry() noexcept { return this; }
  winrt_toast::IToastDismissedHandler* DismissedEntry() noexcept { return this; }
  winrt_toast::IToastFailedHandler* FailedEntry() noexcept { return this; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) noexcept override;
  ULONG STDMETHODCALLTYPE AddRef() noexcept override;
  ULONG STDMETHODCALLTYPE Release() noexcept override;

  HRESULT STDMETHODCALLTYPE Invoke(winrt_toast::IToastNotification* sender,
                                   IInspectable* args) noexcept override;
  HRESULT STDMETHODCALLTYPE Invoke(winrt_toast::IToastNotification* sender,
                                   winrt_toast::IToastDismissedEventArgs* args) noexcept override;
  HRESULT STDMETHODCALLTYPE Invoke(winrt_toast::IToastNotification* sender,
                                   winrt_toast::IToastFailedEventArgs* args) noexcept override;

private:
  ~ToastEventHandler() = default;

  std::atomic<LONG> references_{1};
  const ToastId id_;
  const Detail detail_;
};
