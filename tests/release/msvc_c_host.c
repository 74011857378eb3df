/* A C host for the MSVC ABI: its callback table is built by hand as the
 * header describes (on x86 a __fastcall function with a pad receives the
 * module's thiscall). Prints "event <id> <kind>" for each event, then
 * what ShowOneToastAndExit prints; exit 4 for an event on another object. */
#include "brevanote.h"
#include "freestanding.h"

static ToastCallback host;

static void BREVANOTE_CALLBACK OnToastEvent(struct ToastCallback* self, BREVANOTE_CALLBACK_PAD ToastId id,
                                            int32_t kind) {
  BREVANOTE_CALLBACK_PAD_UNUSED();
  if (self != &host) {
    Print("event for another object\n");
    ExitProcess(4);
  }
  Print("event ");
  PrintNumber(id);
  Print(" ");
  PrintNumber((unsigned long)kind);
  Print("\n");
}

static const ToastCallbackVtbl table = {OnToastEvent};

void __cdecl HostMain(void) {
  host.lpVtbl = &table;
  ShowOneToastAndExit(&host, L"Brevanote MSVC C host");
}
