#include "platform/standin/notifications/presenter.h"

#include <atomic>
#include <mutex>
#include <system_error>

namespace standin {
namespace {

std::atomic<ToastPresenter*> chosen{nullptr};

} // namespace

ToastPresenter* CurrentPresenter() noexcept {
  if (ToastPresenter* presenter = chosen.load(std::memory_order_acquire)) {
    return presenter;
  }
  static std::once_flag once;
  try {
    std::call_once(once, [] {
      ToastPresenter* expected = nullptr;
      // An installed presenter wins over the build's own.
      chosen.compare_exchange_strong(expected, DefaultPresenter(), std::memory_order_acq_rel);
    });
  } catch (const std::system_error&) {
    // No thread support for the choice: the toast goes nowhere this time.
  }
  return chosen.load(std::memory_order_acquire);
}

ToastPresenter* ChosenPresenter() noexcept { return chosen.load(std::memory_order_acquire); }

void InstallPresenter(ToastPresenter* presenter) noexcept {
  chosen.store(presenter, std::memory_order_release);
}

} // namespace standin
