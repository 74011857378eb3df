// A host that knows nothing of the control surface (an example program, a
// host linked only against an import library) still hears its toasts'
// events: with BREVANOTE_STANDIN_EVENT_ON_SHOW set to 0 (activated), 1
// (dismissed) or 2 (failed) in its environment, every toast shown raises
// that event on a platform thread before Show returns.
#include "service/service_control.h"

#include <cstdlib>

namespace {

bool ArmFromEnvironment() {
  const char* kind = std::getenv("BREVANOTE_STANDIN_EVENT_ON_SHOW");
  if (kind == nullptr || kind[0] < '0' || kind[0] > '2' || kind[1] != 0) {
    return false;
  }
  StandinDeliverOnShow(kind[0] - '0');
  return true;
}

// At load of the service, before the first activation reaches it.
const bool kArmed = ArmFromEnvironment();

} // namespace
