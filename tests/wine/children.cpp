#include "children.h"

#include "host.h"
#include "service/service_control.h"

#include <psapi.h>
#include <roapi.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <thread>

namespace {

constexpr const wchar_t* kShortcutName = L"Brevanote Wine Test";

int Fail(const char* what) {
  std::printf("FAILED: %s\n", what);
  std::fflush(stdout);
  return 1;
}

// Wine reports neither private bytes nor a handle count
// (GetProcessMemoryInfo, GetProcessHandleCount give 0), so the process is
// measured directly: busy bytes in every heap, committed private pages,
// and the handle values that are open.
struct Usage {
  SIZE_T heapBytes = 0;
  SIZE_T committedBytes = 0;
  DWORD handles = 0;
};

Usage Measure() {
  Usage usage;
  HANDLE heaps[64];
  const DWORD count = GetProcessHeaps(64, heaps);
  for (DWORD i = 0; i < count && i < 64; ++i) {
    PROCESS_HEAP_ENTRY entry{};
    HeapLock(heaps[i]);
    while (HeapWalk(heaps[i], &entry)) {
      if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) {
        usage.heapBytes += entry.cbData;
      }
    }
    HeapUnlock(heaps[i]);
  }
  MEMORY_BASIC_INFORMATION region{};
  for (const char* address = nullptr; VirtualQuery(address, &region, sizeof(region)) == sizeof(region);
       address = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) {
      usage.committedBytes += region.RegionSize;
    }
  }
  for (ULONG_PTR value = 4; value < 0x10000; value += 4) {
    DWORD flags = 0;
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
      ++usage.handles;
    }
  }
  return usage;
}

#if defined(__i386__)
// On x86 the DWARF unwinder of the statically linked runtime registers the
// module's frames at load through winpthreads, which then keeps a record
// of the loading thread (an event and a thread handle, about 350 bytes)
// that its unload never frees. Nothing of the module's own may add to it.
constexpr DWORD kToolchainHandlesPerLoad = 2;
constexpr SIZE_T kToolchainBytesPerLoad = 400;
#else
constexpr DWORD kToolchainHandlesPerLoad = 0;
constexpr SIZE_T kToolchainBytesPerLoad = 0;
#endif

// Each cycle loads the module, initializes, and gives it back: on even
// cycles after UnInitializeToasts, on odd ones leaving the teardown to the
// unload. The module must be gone after every FreeLibrary, and what the
// process holds must not grow.
int UnloadCycles() {
  constexpr int kCycles = 1000;
  constexpr int kWarmUp = 100;
  // A real host has these loaded already; otherwise every cycle would load
  // and unload them as well, which is Wine's time, not the module's.
  for (const wchar_t* system :
       {L"user32.dll", L"shell32.dll", L"ole32.dll", L"oleaut32.dll", L"shlwapi.dll"}) {
    LoadLibraryW(system);
  }
  // The host's own apartment stays in force throughout, as a GUI host's
  // would: the module's initializations then only count up and down, and
  // the last check below shows they all came down again.
  if (FAILED(RoInitialize(RO_INIT_SINGLETHREADED))) {
    return Fail("the host could not initialize its own apartment");
  }
  EnsureSettingsRoot();
  RecordingHost host;
  Usage before;
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    if (cycle == kWarmUp) {
      before = Measure();
    }
    LoadedModule module;
    if (!module.Loaded() || !module.Get().Complete()) {
      return Fail("LoadLibraryW or an export failed");
    }
    if (module.Get().InitializeToasts(&host, kShortcutName) != S_OK) {
      return Fail("InitializeToasts failed");
    }
    if (cycle % 2 == 0) {
      module.Get().UnInitializeToasts();
    }
    module.Free();
    if (ModuleMapped()) {
      std::printf("cycle %d: ", cycle);
      return Fail("Brevanote.dll still mapped after FreeLibrary");
    }
  }
  const Usage after = Measure();
  std::printf(
      "over %d cycles: heap bytes %lu -> %lu, committed private bytes %lu -> %lu, handles %lu -> %lu\n",
      kCycles - kWarmUp, static_cast<unsigned long>(before.heapBytes),
      static_cast<unsigned long>(after.heapBytes), static_cast<unsigned long>(before.committedBytes),
      static_cast<unsigned long>(after.committedBytes), static_cast<unsigned long>(before.handles),
      static_cast<unsigned long>(after.handles));
  const auto cycles = static_cast<SIZE_T>(kCycles - kWarmUp);
  if (after.handles > before.handles + kToolchainHandlesPerLoad * cycles) {
    return Fail("handles grew");
  }
  // A leak of a few bytes a cycle would show as kilobytes; the allowance
  // is for the heaps' own bookkeeping.
  if (after.heapBytes > before.heapBytes + 4096 + kToolchainBytesPerLoad * cycles) {
    return Fail("heap memory grew");
  }
  if (after.committedBytes > before.committedBytes + 256 * 1024 + kToolchainBytesPerLoad * cycles) {
    return Fail("committed memory grew");
  }
  // Every runtime initialization was ended, by UnInitializeToasts or by the
  // unload: once the host ends its own, the thread can become multithreaded.
  RoUninitialize();
  if (CoInitializeEx(nullptr, COINIT_MULTITHREADED) != S_OK) {
    return Fail("a runtime initialization was left behind on the thread");
  }
  CoUninitialize();
  return 0;
}

// Once a toast has been shown the platform holds the module's handlers, so
// FreeLibrary must leave the module loaded, and an event that comes later
// runs the handler safely and reaches no host.
int LateEvent() {
  RecordingHost host;
  StandinReset();
  {
    LoadedModule module;
    if (!module.Loaded() || module.Get().InitializeToasts(&host, kShortcutName) != S_OK) {
      return Fail("could not initialize");
    }
    ToastId id = 0;
    if (module.Get().ShowToast(L"Late", L"event", nullptr, 0, &id) != S_OK) {
      return Fail("ShowToast failed");
    }
    if (StandinHoldLatest() == 0) {
      return Fail("no toast on screen");
    }
    module.Get().UnInitializeToasts();
  }
  if (!ModuleMapped()) {
    return Fail("FreeLibrary unloaded the module while the platform holds its handlers");
  }
  if (StandinDeliverToHeld(StandinActivated, 0) == 0) {
    return Fail("nothing held");
  }
  if (!host.Events().empty()) {
    return Fail("an event after UnInitializeToasts reached the host");
  }
  StandinCounts live{};
  StandinLive(&live);
  if (live.handlers != 0) {
    return Fail("handlers still held after the toast went");
  }

  // Loading it again finds the same module, still serving.
  LoadedModule again;
  if (!again.Loaded() || again.Get().InitializeToasts(&host, kShortcutName) != S_OK) {
    return Fail("could not initialize again");
  }
  ToastId id = 0;
  if (again.Get().ShowToast(L"Again", L"shown", nullptr, 0, &id) != S_OK ||
      StandinDeliverToLatest(StandinDismissed, 0) == 0) {
    return Fail("could not show again");
  }
  const auto events = host.Events();
  if (events.size() != 1 || events[0].id != id || events[0].kind != ToastEventDismissed) {
    return Fail("the event after loading again did not reach the host");
  }
  again.Get().UnInitializeToasts();
  return 0;
}

// A host that ends with toasts on record and never calls
// UnInitializeToasts: the module is told at detach that the process is
// exiting and must let it end cleanly.
int ExitWithToasts() {
  // Neither is ever given back: the process ends with both.
  auto& host = *new RecordingHost;
  auto& module = *new LoadedModule;
  StandinReset();
  if (!module.Loaded() || module.Get().InitializeToasts(&host, kShortcutName) != S_OK) {
    return Fail("could not initialize");
  }
  for (int i = 0; i < 3; ++i) {
    ToastId id = 0;
    if (module.Get().ShowToast(L"Left", L"on screen", nullptr, 0, &id) != S_OK) {
      return Fail("ShowToast failed");
    }
  }
  std::printf("exiting with %u toasts on screen\n", StandinOnScreen());
  std::fflush(stdout);
  return 0;
}

// The same while a platform thread is inside the host's OnToastEvent, with
// the module's lock held: that thread dies with the process, holding it.
int ExitDuringEvent() {
  auto& host = *new RecordingHost;
  auto& module = *new LoadedModule;
  StandinReset();
  if (!module.Loaded() || module.Get().InitializeToasts(&host, kShortcutName) != S_OK) {
    return Fail("could not initialize");
  }
  ToastId id = 0;
  if (module.Get().ShowToast(L"First", L"on screen", nullptr, 0, &id) != S_OK ||
      module.Get().ShowToast(L"Second", L"delivered", nullptr, 0, &id) != S_OK) {
    return Fail("ShowToast failed");
  }
  static HANDLE inside = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  host.SetReaction([](ToastId, int32_t) {
    SetEvent(inside);
    Sleep(INFINITE);
  });
  std::thread([] { StandinDeliverToLatest(StandinActivated, 0); }).detach();
  if (WaitForSingleObject(inside, 10000) != WAIT_OBJECT_0) {
    return Fail("the event never reached the host");
  }
  std::printf("exiting while OnToastEvent runs\n");
  std::fflush(stdout);
  return 0;
}

} // namespace

int RunScenario(const char* scenario) {
  struct Entry {
    const char* name;
    int (*run)();
  } const entries[] = {
      {"unload-cycles", UnloadCycles},
      {"late-event", LateEvent},
      {"exit-with-toasts", ExitWithToasts},
      {"exit-during-event", ExitDuringEvent},
  };
  for (const Entry& entry : entries) {
    if (std::strcmp(entry.name, scenario) == 0) {
      return entry.run();
    }
  }
  return Fail("unknown scenario");
}
