// ToastEventHandler: one per shown toast. It gives the toast its id and
// turns the platform's Activated, Dismissed and Failed events into
// DispatchToastEvent calls. What it passes on is fixed by its type, not
// by a field, so that a handler of the first interface stays at 32 bytes:
// one is allocated for every recorded toast. A second-interface handler
// also carries the mark of a replaced toast and its toast's input ids.
#pragma once

#include "brevanote.h"
#include "manager/replacement_mark.h"
#include "platform/winrt_notifications.h"
#include "toast/user_input.h"

#include <atomic>
#include <cstddef>
#include <type_traits>

// What a handler passes on: the kind alone, or, for a toast of the second
// interface, the reason, the error code and the arguments too.
enum class ToastEventDetail { KindOnly, Full };

// A first-interface toast is never replaced: its handler has no mark, and
// this empty base costs it nothing.
struct NoReplacementMark {};
// Nor has it inputs.
struct NoInputIds {};

template <ToastEventDetail kDetail>
class BasicToastEventHandler final
    : public winrt_toast::IToastActivatedHandler,
      public winrt_toast::IToastDismissedHandler,
      public winrt_toast::IToastFailedHandler,
      private std::conditional_t<kDetail == ToastEventDetail::Full, ReplacementMark, NoReplacementMark>,
      private std::conditional_t<kDetail == ToastEventDetail::Full, ToastInputIds, NoInputIds> {
public:
  // Count 1, owned by the creator; takes the next ToastId.
  BasicToastEventHandler() noexcept;

  BasicToastEventHandler(const BasicToastEventHandler&) = delete;
  BasicToastEventHandler& operator=(const BasicToastEventHandler&) = delete;
  BasicToastEventHandler(BasicToastEventHandler&&) = delete;
  BasicToastEventHandler& operator=(BasicToastEventHandler&&) = delete;

  ToastId GetId() const noexcept { return id_; }

  winrt_toast::IToastActivatedHandler* ActivatedEntry() noexcept { return this; }
  winrt_toast::IToastDismissedHandler* DismissedEntry() noexcept { return this; }
  winrt_toast::IToastFailedHandler* FailedEntry() noexcept { return this; }

  // A reference to this handler and its mark, for the labels of the
  // manager. Second interface only.
  MarkedHandler Marked() noexcept;
  // The ids whose values an Activated event reads. Second interface only.
  void KeepInputIds(const BrevanoteToast& toast);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) noexcept override;
  ULONG STDMETHODCALLTYPE AddRef() noexcept override;
  ULONG STDMETHODCALLTYPE Release() noexcept override;

  HRESULT STDMETHODCALLTYPE Invoke(winrt_toast::IToastNotification* sender,
                                   IInspectable* args) noexcept override;
  HRESULT STDMETHODCALLTYPE Invoke(winrt_toast::IToastNotification* sender,
                                   winrt_toast::IToastDismissedEventArgs* args) noexcept override;
  HRESULT STDMETHODCALLTYPE Invoke(winrt_toast::IToastNotification* sender,
                                   winrt_toast::IToastFailedEventArgs* args) noexcept override;

  // A first-interface handler lives in the module's pool (HandlerPool),
  // at its size; a second-interface one on the heap.
  static void* operator new(std::size_t size);
  static void operator delete(void* object) noexcept;

private:
  ~BasicToastEventHandler() = default;

  std::atomic<LONG> references_{1};
  const ToastId id_;
};

using ToastEventHandler = BasicToastEventHandler<ToastEventDetail::KindOnly>;
using DetailedToastEventHandler = BasicToastEventHandler<ToastEventDetail::Full>;
extern template class BasicToastEventHandler<ToastEventDetail::KindOnly>;
extern template class BasicToastEventHandler<ToastEventDetail::Full>;
