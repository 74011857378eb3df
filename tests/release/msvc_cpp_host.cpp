// A C++ host for the MSVC ABI: a plain ToastCallback subclass, whose
// OnToastEvent MSVC's ABI calls as a member function (thiscall on x86).
// Prints "event <id> <kind>" for each event, then what ShowOneToastAndExit
// prints; exit 4 for an event on another object.
#include "brevanote.h"
#include "freestanding.h"

// The table of the abstract base names it; never called.
extern "C" int __cdecl _purecall() { ExitProcess(5); }

namespace {

struct Host final : ToastCallback {
  void OnToastEvent(ToastId id, int32_t kind) override {
    if (this != self) {
      Print("event for another object\n");
      ExitProcess(4);
    }
    Print("event ");
    PrintNumber(id);
    Print(" ");
    PrintNumber(static_cast<unsigned long>(kind));
    Print("\n");
  }
  const Host* self = nullptr;
};

} // namespace

extern "C" void __cdecl HostMain() {
  Host host;
  host.self = &host;
  ShowOneToastAndExit(&host, L"Brevanote MSVC C++ host");
}
