#include "platform/standin/observer.h"

namespace standin {

namespace observation {
std::atomic<Observer*> installed{nullptr};
} // namespace observation

void InstallObserver(Observer* observer) noexcept {
  observation::installed.store(observer, std::memory_order_release);
}

} // namespace standin
