// A host that knows nothing of the control surface (an example program, a
// host linked only against an import library) still hears its toasts'
// events: with BREVANOTE_STANDIN_EVENT_ON_SHOW set to 0 (activated), 1
// (dismissed) or 2 (failed) in its environment, every toast shown raises
// that event on a platform thread before Show returns. With
// BREVANOTE_STANDIN_REFUSE_SHOWS set, every Show is refused with
// 0x800710E0 (or BREVANOTE_STANDIN_REFUSE_CODE, in hex) and leaves the
// variable's text as the platform's words.
#include "service/service_control.h"

#include <windows.h>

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

bool RefuseFromEnvironment() {
  wchar_t words[512];
  const DWORD length = GetEnvironmentVariableW(L"BREVANOTE_STANDIN_REFUSE_SHOWS", words, 512);
  if (length == 0 || length >= 512) {
    return false;
  }
  unsigned long code = 0x800710E0u;
  if (const char* chosen = std::getenv("BREVANOTE_STANDIN_REFUSE_CODE"); chosen != nullptr) {
    code = std::strtoul(chosen, nullptr, 16);
  }
  StandinRefuseShows(static_cast<long>(code), words);
  return true;
}

// At load of the service, before the first activation reaches it.
const bool kArmed = ArmFromEnvironment();
const bool kRefusing = RefuseFromEnvironment();

} // namespace
