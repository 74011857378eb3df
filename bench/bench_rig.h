// What the stand-in benchmarks share: a private profile for the module's
// shortcut, the toasts that the platform showed (to raise their events),
// host callbacks, and the bare platform sequence, the same platform calls
// that the module makes, with nothing of the module around them.
#pragma once

#include "brevanote.h"
#include "platform/interface_ref.h"
#include "platform/winrt_notifications.h"

#include <atomic>
#include <cstddef>
#include <string>

namespace standin {
class ToastNotification;
} // namespace standin

namespace bench {

using Toast = InterfaceRef<winrt_toast::IToastNotification>;

// A clean profile of its own in a temporary folder, the platform's calls
// unobserved (no call log, no fault countdown) and toasts shown on no
// screen. Once per process.
void PreparePlatform();
// Removes the profile's folder.
void EndPlatform();

// The toast that the platform showed last, on either side.
Toast LastShown();

enum class Event { Activated, Dismissed, Failed };
// Raises the event as the platform does: the toast leaves the screen, then
// every handler registered for the event runs, on the calling thread. The
// stand-in's object behind the toast is looked up beforehand (AsStandinToast),
// so that neither side's figure holds that lookup.
void Raise(standin::ToastNotification* shown, Event event);

// The host's callbacks: one that only counts, and one that works for about
// a microsecond.
class CountingHost final : public ToastCallback {
public:
  explicit CountingHost(double workNanoseconds = 0) : work_(workNanoseconds) {}
  void OnToastEvent(ToastId id, int32_t kind) override;
  long Events() const { return events_.load(std::memory_order_relaxed); }

private:
  double work_;
  std::atomic<long> events_{0};
};

// A callback that returns at once and touches nothing.
class QuietHost final : public ToastCallback {
public:
  void OnToastEvent(ToastId /*id*/, int32_t /*kind*/) override {}
};

// The bare side of each comparison, as a host would write it against the
// platform. Showing registers a handler of the toast's own that tells the
// host `id`; with id 0, one handler shared by every toast (which then adds
// no bytes per toast). With `detailed`, the handler reads what the second
// interface's events carry (the arguments, the reason, the error code) and
// tells `detailed` as the module tells its handler.
Toast BareShow(const WCHAR* title, const WCHAR* body, const WCHAR* imagePath, ToastId id,
               BrevanoteEventHandler detailed = nullptr);
void BareHide(winrt_toast::IToastNotification* toast);
void SetBareHost(ToastCallback* host);

} // namespace bench
