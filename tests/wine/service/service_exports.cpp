// The stand-in notification service as a Windows DLL: the entry through
// which the platform's activation reaches it, and the control surface of
// service_control.h. Wine has no toast platform; registered in a prefix,
// this DLL is the one the module's activations load.
#include "service/service_control.h"

#include "platform/standin/app_visibility.h"
#include "platform/standin/com_object.h"
#include "platform/standin/notifications/activation_table.h"
#include "platform/standin/notifications/toast_service.h"
#include "support/standin_control.h"
#include "support/test_screen.h"

#include <activation.h>
#include <objbase.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Toasts go to the tests' screen, and the service is observed from its
// load on, so that everything the module makes in it is counted.
standin::ToastPresenter* standin::DefaultPresenter() noexcept { return &standin::TestScreen(); }

namespace {

const bool observed = (standin::ResetForTest(), true);

// A thread of the platform's own: multithreaded runtime, as Windows gives
// the threads on which it delivers toast events.
template <class Work> void OnPlatformThread(Work work) {
  std::thread thread([&work] {
    const HRESULT initialized = RoInitialize(RO_INIT_MULTITHREADED);
    work();
    if (SUCCEEDED(initialized)) {
      RoUninitialize();
    }
  });
  thread.join();
}

standin::ToastEvent EventOf(int event) {
  switch (event) {
  case StandinDismissed:
    return standin::ToastEvent::Dismissed;
  case StandinFailed:
    return standin::ToastEvent::Failed;
  default:
    return standin::ToastEvent::Activated;
  }
}

// What the control surface keeps between calls; never destroyed, since the
// module's teardown at exit may still reach the service.
struct Held {
  std::mutex mutex;
  InterfaceRef<standin::ToastNotification> toast;
};
Held& TheHeld() {
  static auto* held = new Held;
  return *held;
}

size_t CopyOut(const std::string& text, char* buffer, size_t capacity) {
  if (buffer != nullptr && capacity > 0) {
    const size_t copied = text.size() < capacity ? text.size() : capacity - 1;
    std::memcpy(buffer, text.data(), copied);
    buffer[copied] = 0;
  }
  return text.size() + 1;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

} // namespace

// The platform's activation: Wine asks the returned factory, by
// QueryInterface, for the interface its caller wants, then releases it.
extern "C" __declspec(dllexport) HRESULT WINAPI
    DllGetActivationFactory(HSTRING activatableClassId, IActivationFactory** factory) {
  if (factory == nullptr) {
    return E_POINTER;
  }
  *factory = nullptr;
  if (const HRESULT injected = standin::EnterCall("RoGetActivationFactory"); FAILED(injected)) {
    return injected;
  }
  // Windows refuses activation on a thread without a runtime apartment;
  // Wine would not.
  APTTYPE type{};
  APTTYPEQUALIFIER qualifier{};
  if (FAILED(CoGetApartmentType(&type, &qualifier))) {
    return CO_E_NOTINITIALIZED;
  }
  UINT32 length = 0;
  const PCWSTR name = WindowsGetStringRawBuffer(activatableClassId, &length);
  void* object = nullptr;
  const HRESULT result = standin::GetActivationFactory(WideString(name, length), IID_IInspectable, &object);
  *factory = static_cast<IActivationFactory*>(object);
  return result;
}

namespace {

// The class object COM asks for before it creates the shell's application
// visibility service in process.
class AppVisibilityClass final : public standin::ComObject<IClassFactory> {
public:
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) noexcept override {
    if (object == nullptr) {
      return E_POINTER;
    }
    *object = nullptr;
    if (outer != nullptr) {
      return CLASS_E_NOAGGREGATION;
    }
    if (const HRESULT injected = standin::EnterCall("CoCreateInstance"); FAILED(injected)) {
      return injected;
    }
    if (!standin::AppVisibilityAvailable()) {
      return REGDB_E_CLASSNOTREG;
    }
    return standin::CreateAppVisibility(iid, object);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL /*lock*/) noexcept override { return S_OK; }
};

} // namespace

BREVANOTE_IID_OF(IClassFactory, IID_IClassFactory)

extern "C" __declspec(dllexport) HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (object == nullptr) {
    return E_POINTER;
  }
  *object = nullptr;
  if (clsid != CLSID_AppVisibility) {
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  auto* factory = standin::MakeObject<AppVisibilityClass>();
  const HRESULT result = factory->QueryAmong(iid, object);
  factory->Release();
  return result;
}

// The service stays loaded: the module's toasts live in it.
extern "C" __declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() { return S_FALSE; }

extern "C" {

void StandinSetVisibility(int available, int launcherVisible, int mode) {
  standin::SetAppVisibilityAvailable(available != 0);
  standin::SetLauncherVisible(launcherVisible != 0);
  standin::SetAppVisibilityOnMonitor(0, static_cast<MONITOR_APP_VISIBILITY>(mode));
}

void StandinReset(void) {
  standin::ResetForTest();
  standin::ResetVisibility();
  standin::ClearScreen();
  InterfaceRef<standin::ToastNotification> released;
  const std::lock_guard<std::mutex> hold(TheHeld().mutex);
  released = std::move(TheHeld().toast);
}

void StandinFailCall(const char* operation, unsigned nth, long hr, int fromThenOn) {
  standin::FailCall(operation, nth, static_cast<HRESULT>(hr),
                    fromThenOn != 0 ? standin::FaultMode::FromThenOn : standin::FaultMode::Once);
}

int StandinDeliverToLatest(int event, long detail) {
  const InterfaceRef<standin::ToastNotification> toast = standin::LatestShown();
  if (!toast) {
    return 0;
  }
  OnPlatformThread([&] { toast->Deliver(EventOf(event), static_cast<INT32>(detail)); });
  return 1;
}

void StandinDeliverOnShow(int event) {
  if (event < 0) {
    standin::SetShowHook(nullptr);
    return;
  }
  standin::SetShowHook([event](standin::ToastNotification& toast) {
    OnPlatformThread([&] { toast.Deliver(EventOf(event)); });
  });
}

int StandinHoldLatest(void) {
  InterfaceRef<standin::ToastNotification> toast = standin::LatestShown();
  if (!toast) {
    return 0;
  }
  const std::lock_guard<std::mutex> hold(TheHeld().mutex);
  TheHeld().toast = std::move(toast);
  return 1;
}

int StandinDeliverToHeld(int event, long detail) {
  InterfaceRef<standin::ToastNotification> toast;
  {
    const std::lock_guard<std::mutex> hold(TheHeld().mutex);
    toast = std::move(TheHeld().toast);
  }
  if (!toast) {
    return 0;
  }
  OnPlatformThread([&] { toast->Deliver(EventOf(event), static_cast<INT32>(detail)); });
  return 1;
}

int StandinActivateLatest(const wchar_t* arguments) {
  return StandinActivateLatestWithInputs(arguments, nullptr, nullptr, 0);
}

int StandinActivateLatestWithInputs(const wchar_t* arguments, const wchar_t* const* ids,
                                    const wchar_t* const* values, unsigned count) {
  const InterfaceRef<standin::ToastNotification> toast = standin::LatestShown();
  if (!toast) {
    return 0;
  }
  const WideString text(arguments);
  standin::InputValues inputs;
  for (unsigned index = 0; index < count; ++index) {
    inputs.emplace_back(ids[index], values[index]);
  }
  OnPlatformThread([&] { toast->DeliverActivation(text, inputs); });
  return 1;
}

void StandinRefuseShows(long hr, const wchar_t* words) {
  standin::SetShowRefusal(static_cast<HRESULT>(hr), words != nullptr ? WideString(words) : WideString());
}

unsigned StandinInHistory(void) {
  return static_cast<unsigned>(standin::History("Zalvorink Lab.QRN.Toasts").size());
}

void StandinSetSetting(int setting) {
  standin::SetNotificationSetting(static_cast<winrt_toast::NotificationSetting>(setting));
}

unsigned StandinOnScreen(void) { return static_cast<unsigned>(standin::OnScreen().size()); }

int StandinLatestExpiresOnReboot(void) {
  const auto latest = standin::LatestShown();
  if (!latest) {
    return -1;
  }
  return latest->ExpiresOnReboot() ? 1 : 0;
}

int StandinLatestPriority(void) {
  const auto latest = standin::LatestShown();
  return latest ? static_cast<int>(latest->Priority()) : -1;
}

size_t StandinScreenLog(char* buffer, size_t capacity) {
  std::map<const standin::ToastNotification*, unsigned> numbers;
  std::vector<std::string> lines;
  for (const standin::ScreenAction& action : standin::ScreenLog()) {
    const auto number =
        numbers.emplace(action.toast, static_cast<unsigned>(numbers.size() + 1)).first->second;
    const char* kinds[] = {"shown ", "hidden ", "updated "};
    std::string line =
        kinds[static_cast<std::size_t>(action.kind)] + std::to_string(number) + " " + action.appId;
    if (action.kind != standin::ScreenAction::Hidden) {
      line += " " + action.xml;
    }
    lines.push_back(std::move(line));
  }
  return CopyOut(Lines(lines), buffer, capacity);
}

size_t StandinCallLog(char* buffer, size_t capacity) {
  return CopyOut(Lines(standin::CallLog()), buffer, capacity);
}

size_t StandinArgumentLog(char* buffer, size_t capacity) {
  return CopyOut(Lines(standin::ArgumentLog()), buffer, capacity);
}

int StandinRenumberLatest(unsigned sequence) {
  const InterfaceRef<standin::ToastNotification> toast = standin::LatestShown();
  if (!toast) {
    return 0;
  }
  standin::NotificationValues newer;
  newer.sequence = sequence;
  return toast->MergeData(newer) ? 1 : 0;
}

void StandinSetUpdateResult(int result) { standin::SetUpdateResult(static_cast<INT32>(result)); }

size_t StandinUnexpectedCalls(char* buffer, size_t capacity) {
  return CopyOut(Lines(standin::UnexpectedCalls()), buffer, capacity);
}

void StandinLive(StandinCounts* counts) {
  const standin::Outstanding live = standin::Live();
  counts->objects = live.objects;
  counts->handlers = live.handlers;
}

} // extern "C"
