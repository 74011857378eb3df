#include "children.h"

#include "host.h"
#include "service/service_control.h"

#include <psapi.h>
#include <roapi.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

constexpr const wchar_t* kShortcutName = L"Brevanote Wine Test";

int Fail(const char* what) {
  std::printf("FAILED: %s\n", what);
  std::fflush(stdout);
  return 1;
}

// Wine reports neither private bytes nor a handle count
// (GetProcessMemoryInfo, GetProcessHandleCount give 0), so the process is
// measured directly: thread-local slots still free, busy bytes in every
// heap, committed private pages, and the handle values that are open.
struct Usage {
  std::size_t freeThreadSlots = 0;
  SIZE_T heapBytes = 0;
  SIZE_T committedBytes = 0;
  DWORD handles = 0;
};

// Every slot that TlsAlloc still hands out, each given back at once; first,
// so that the probe's own memory is gone before the heaps are walked.
std::size_t FreeThreadSlots() {
  std::vector<DWORD> taken;
  for (DWORD slot = TlsAlloc(); slot != TLS_OUT_OF_INDEXES; slot = TlsAlloc()) {
    taken.push_back(slot);
  }
  for (const DWORD slot : taken) {
    TlsFree(slot);
  }
  return taken.size();
}

Usage Measure() {
  Usage usage;
  usage.freeThreadSlots = FreeThreadSlots();
  HANDLE heaps[64];
  const DWORD count = GetProcessHeaps(64, heaps);
  for (DWORD i = 0; i < count && i < 64; ++i) {
    PROCESS_HEAP_ENTRY entry{};
    HeapLock(heaps[i]);
    while (HeapWalk(heaps[i], &entry) != FALSE) {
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
  // Room for 65,535 handles: the refused shows' cycles leave 20,000.
  for (ULONG_PTR value = 4; value < 0x40000; value += 4) {
    DWORD flags = 0;
    // NOLINTNEXTLINE(performance-no-int-to-ptr): a handle is its number
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) != FALSE) {
      ++usage.handles;
    }
  }
  return usage;
}

// What a cycle does between LoadLibraryW and FreeLibrary.
enum class CycleWork { LoadOnly, FailingInitialize, InitializeAndUnInitialize, ShowWithoutApartment };

// What `shows` refused shows cost the process with the module loaded all
// along: Wine keeps a handle and some 50 to 75 bytes for every activation
// it is asked for, refused or not, with or without the module
// (RoGetActivationFactory called directly costs the same), more a call as
// its handle table grows.
Usage RefusedShowsCost(int shows) {
  LoadedModule module;
  Usage cost;
  if (!module.Loaded()) {
    return cost;
  }
  ToastId id = 0;
  for (int warm = 0; warm < 10; ++warm) {
    static_cast<void>(module.Get().ShowToast(L"T", L"B", nullptr, 0, &id));
  }
  const Usage before = Measure();
  for (int show = 0; show < shows; ++show) {
    static_cast<void>(module.Get().ShowToast(L"T", L"B", nullptr, 0, &id));
  }
  const Usage after = Measure();
  const auto grown = [](SIZE_T from, SIZE_T to) { return to > from ? to - from : 0; };
  cost.heapBytes = grown(before.heapBytes, after.heapBytes);
  cost.committedBytes = grown(before.committedBytes, after.committedBytes);
  cost.handles = static_cast<DWORD>(grown(before.handles, after.handles));
  return cost;
}

// More cycles than the process has thread slots (1,088 under Wine): a slot
// kept per load would run them out long before the end.
constexpr int kCycles = 10000;

// Each cycle loads the module, does its work and gives the module back.
// After the first load nothing the process holds may grow beyond what the
// platform keeps of the cycles' own calls: thread slots and handles not at
// all, memory by no more than the heaps' own bookkeeping.
int LoadCycles(CycleWork work) {
  constexpr int kWarmUp = 10;
  // A real host has these loaded already; otherwise every cycle would load
  // and unload them as well, which is Wine's time, not the module's.
  for (const wchar_t* system :
       {L"user32.dll", L"shell32.dll", L"ole32.dll", L"oleaut32.dll", L"shlwapi.dll"}) {
    LoadLibraryW(system);
  }
  // The host's own apartment stays in force throughout, as a GUI host's
  // would: the module's initializations then only count up and down, and
  // the last check below shows they all came down again. A show without
  // one is refused by the platform.
  const bool apartment = work != CycleWork::ShowWithoutApartment;
  if (apartment && FAILED(RoInitialize(RO_INIT_SINGLETHREADED))) {
    return Fail("the host could not initialize its own apartment");
  }
  // The stand-in service stays loaded, as the platform's own components
  // are on Windows. Wine loads an activatable class's DLL for each
  // activation and frees it again after a refused one; each such load of a
  // MinGW DLL keeps a thread slot, so a refused show per cycle would run
  // the process out of slots (at about 1,082 cycles, exit code 3) for
  // Wine's sake, not the module's. This program imports the service for
  // its control surface; the check makes sure that stays so.
  if (GetModuleHandleW(L"BrevanoteStandin.dll") == nullptr) {
    return Fail("the stand-in service is not loaded before the cycles");
  }
  EnsureSettingsRoot();
  // What the platform keeps of the cycles' own calls, which a cycle may add.
  const Usage allowance = work == CycleWork::ShowWithoutApartment ? RefusedShowsCost(kCycles) : Usage{};
  RecordingHost host;
  Usage before;
  for (int cycle = 0; cycle < kWarmUp + kCycles; ++cycle) {
    if (cycle == kWarmUp) {
      before = Measure();
    }
    LoadedModule module;
    if (!module.Loaded() || !module.Get().Complete()) {
      std::printf("cycle %d: ", cycle);
      return Fail("LoadLibraryW or an export failed");
    }
    if (work == CycleWork::FailingInitialize &&
        module.Get().InitializeToasts(nullptr, nullptr) != E_INVALIDARG) {
      return Fail("InitializeToasts(NULL, NULL) did not refuse");
    }
    if (work == CycleWork::InitializeAndUnInitialize) {
      if (module.Get().InitializeToasts(&host, kShortcutName) != S_OK) {
        return Fail("InitializeToasts failed");
      }
      module.Get().UnInitializeToasts();
    }
    if (work == CycleWork::ShowWithoutApartment) {
      ToastId id = 0;
      if (module.Get().ShowToast(L"T", L"B", nullptr, 0, &id) != CO_E_NOTINITIALIZED) {
        return Fail("ShowToast on a thread without an apartment was not refused with 0x800401F0");
      }
    }
  }
  const Usage after = Measure();
  std::printf("over %d cycles: free thread slots %lu -> %lu, heap bytes %lu -> %lu, "
              "committed private bytes %lu -> %lu, handles %lu -> %lu\n",
              kCycles, static_cast<unsigned long>(before.freeThreadSlots),
              static_cast<unsigned long>(after.freeThreadSlots), static_cast<unsigned long>(before.heapBytes),
              static_cast<unsigned long>(after.heapBytes), static_cast<unsigned long>(before.committedBytes),
              static_cast<unsigned long>(after.committedBytes), static_cast<unsigned long>(before.handles),
              static_cast<unsigned long>(after.handles));
  if (allowance.handles != 0 || allowance.heapBytes != 0) {
    std::printf("of which the platform keeps for as many calls in one load: heap bytes %lu, "
                "committed private bytes %lu, handles %lu\n",
                static_cast<unsigned long>(allowance.heapBytes),
                static_cast<unsigned long>(allowance.committedBytes),
                static_cast<unsigned long>(allowance.handles));
  }
  if (after.freeThreadSlots != before.freeThreadSlots) {
    return Fail("thread-local slots were used up");
  }
  if (after.handles > before.handles + allowance.handles) {
    return Fail("handles grew");
  }
  // A leak of one byte a cycle would show as ten kilobytes.
  if (after.heapBytes > before.heapBytes + allowance.heapBytes + 4096) {
    return Fail("heap memory grew");
  }
  if (after.committedBytes > before.committedBytes + allowance.committedBytes + SIZE_T{256} * 1024) {
    return Fail("committed memory grew");
  }
  if (!ModuleMapped()) {
    return Fail("the module was unmapped: it should stay loaded from its first load on");
  }
  // Every runtime initialization the module made was ended: once the host
  // ends its own, the thread can become multithreaded.
  if (apartment) {
    RoUninitialize();
  }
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
  static auto& host = *new RecordingHost;
  static auto& module = *new LoadedModule;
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
  static auto& host = *new RecordingHost;
  static auto& module = *new LoadedModule;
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

// A host whose OnToastEvent lets an exception escape. Exit code 0 when the
// module caught it and the host went on.
int ThrowingCallback() {
  RecordingHost host;
  StandinReset();
  LoadedModule module;
  if (!module.Loaded() || module.Get().InitializeToasts(&host, kShortcutName) != S_OK) {
    return Fail("could not initialize");
  }
  host.SetReaction([](ToastId, int32_t) { throw std::runtime_error("from the host"); });
  ToastId id = 0;
  if (module.Get().ShowToast(L"Throwing", L"callback", nullptr, 0, &id) != S_OK ||
      StandinDeliverToLatest(StandinActivated, 0) == 0) {
    return Fail("no event delivered");
  }
  if (host.Events().size() != 1) {
    return Fail("the event did not reach the host");
  }
  module.Get().UnInitializeToasts();
  std::printf("the host's exception stopped in the module\n");
  return 0;
}

} // namespace

int RunScenario(const char* scenario) {
  struct Entry {
    const char* name;
    int (*run)();
  } const entries[] = {
      {"load-cycles", [] { return LoadCycles(CycleWork::LoadOnly); }},
      {"failing-initialize-cycles", [] { return LoadCycles(CycleWork::FailingInitialize); }},
      {"initialize-cycles", [] { return LoadCycles(CycleWork::InitializeAndUnInitialize); }},
      {"show-without-apartment-cycles", [] { return LoadCycles(CycleWork::ShowWithoutApartment); }},
      {"late-event", LateEvent},
      {"exit-with-toasts", ExitWithToasts},
      {"exit-during-event", ExitDuringEvent},
      {"throwing-callback", ThrowingCallback},
  };
  for (const Entry& entry : entries) {
    if (std::strcmp(entry.name, scenario) == 0) {
      return entry.run();
    }
  }
  return Fail("unknown scenario");
}
