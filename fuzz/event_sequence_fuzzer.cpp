// Any interleaving of the exports and the platform's events, with faults
// armed anywhere, against a model of the manager: which callback is stored
// and which ids are recorded. Every event must reach exactly the stored
// callback, HideToast must reach the platform exactly for recorded ids, a
// failed call must leave the id variable alone, ids are never handed out
// twice, and nothing may be outstanding at the end.
#include "manager/toast_manager.h"
#include "platform/standin/apartment.h"
#include "platform/standin/app_visibility.h"
#include "platform/standin/notifications/toast_service.h"
#include "support/fuzz_sandbox.h"
#include "support/standin_control.h"
#include "support/test_screen.h"

#include <map>
#include <set>
#include <thread>

using fuzz::Check;
using standin::ToastEvent;
using standin::ToastNotification;

namespace {

constexpr ToastId kUntouched = 0xDEADBEEFu;
constexpr std::size_t kMostSteps = 256;
constexpr std::size_t kMostToasts = 32;
constexpr HRESULT kInjected[] = {E_FAIL, static_cast<HRESULT>(0x80070005u), E_OUTOFMEMORY,
                                 RPC_E_CHANGED_MODE};

struct Model {
  ToastCallback* stored = nullptr;
  std::set<ToastId> recorded;
  std::set<ToastId> issued;
};

struct Expected {
  std::vector<fuzz::RecordingHost::Event> a;
  std::vector<fuzz::RecordingHost::Event> b;
};

class Sequence {
public:
  explicit Sequence(fuzz::Input& input) : input_(input) {}

  void Run() {
    standin::SetShowHook([this](ToastNotification& toast) {
      hookToast_ = InterfaceRef<ToastNotification>(&toast);
      if (hookEvent_ < 3) {
        // Before ShowToast has recorded the toast or returned its id.
        hookDelivered_ = true;
        toast.Deliver(static_cast<ToastEvent>(hookEvent_));
      }
    });
    for (std::size_t step = 0; step < kMostSteps && !input_.Empty(); ++step) {
      Step(input_.Byte() % 11);
      CheckEvents();
    }
    standin::SetShowHook(nullptr);
    hookToast_.Reset();
    toasts_.clear();
  }

private:
  void Step(unsigned operation) {
    switch (operation) {
    case 0:
      Initialize();
      break;
    case 1:
      UnInitializeToasts();
      model_.stored = nullptr;
      model_.recorded.clear();
      break;
    case 2:
      Show();
      break;
    case 3:
      Hide();
      break;
    case 4: {
      standin::SetLauncherVisible(input_.Byte() % 2 == 0);
      const unsigned char answer = IsMetroMode();
      Check(answer <= 1, "IsMetroMode answers 1 or 0");
      break;
    }
    case 5:
      DeliverOnKnownToast();
      break;
    case 6:
      fuzz::ArmFault(input_, kInjected);
      break;
    case 7:
      standin::ClearFaults();
      break;
    case 8:
      hookEvent_ = input_.Byte() % 4; // 3: no event inside Show
      break;
    case 9:
      switch (input_.Byte() % 3) {
      case 0:
        static_cast<void>(RoInitialize(RO_INIT_SINGLETHREADED));
        break;
      case 1:
        static_cast<void>(RoInitialize(RO_INIT_MULTITHREADED));
        break;
      default:
        RoUninitialize();
        break;
      }
      break;
    default: {
      // A handler's event for any id at all, recorded or long forgotten.
      const ToastId id = input_.Word();
      const auto kind = static_cast<INT32>(input_.Byte() % 3);
      TheToastManager().DispatchToastEvent(id, kind);
      ExpectEvent(id, kind);
      break;
    }
    }
  }

  void Initialize() {
    ToastCallback* const callbacks[] = {&a_, &b_, nullptr};
    ToastCallback* callback = callbacks[input_.Byte() % 3];
    // Mostly the same name: the manager does not look at it, and each change
    // has the module replace its shortcut, which was a fifth of an
    // execution when half the initializations changed it. Now and then
    // another one, so that a replacement still meets the armed faults.
    const WCHAR* const names[] = {WIDE("Fuzz"), WIDE("Fuzz"),  WIDE("Fuzz"), WIDE("Fuzz"),
                                  WIDE("Fuzz"), WIDE("Other"), WIDE(""),     nullptr};
    const WCHAR* name = names[input_.Byte() % 8];
    const HRESULT hr = InitializeToasts(callback, name);
    if (callback == nullptr || name == nullptr || name[0] == 0) {
      Check(hr == E_INVALIDARG, "InitializeToasts with a missing argument answers E_INVALIDARG");
    } else if (hr == S_OK) {
      model_.stored = callback;
    } else {
      Check(hr < 0, "InitializeToasts answers S_OK or a failure");
    }
  }

  void Show() {
    const unsigned variant = input_.Byte() % 4;
    static const WideString tooLong(252, u'p');
    const WCHAR* image = variant == 1   ? WIDE("C:\\Pictures\\cat.png")
                         : variant == 2 ? tooLong.c_str()
                                        : nullptr;
    ToastId id = kUntouched;
    hookDelivered_ = false;
    hookToast_.Reset();
    const std::size_t injectedBefore = standin::InjectedFailures();
    const bool runtime = standin::ThreadHasRuntime();
    const HRESULT hr = ShowToast(WIDE("Title"), WIDE("Body"), image, 0, variant == 3 ? nullptr : &id);
    const bool injected = standin::InjectedFailures() != injectedBefore;
    if (variant == 3) {
      Check(hr == E_INVALIDARG, "ShowToast without outId answers E_INVALIDARG");
      return;
    }
    if (hr != S_OK) {
      Check(hr < 0, "ShowToast answers S_OK or a failure");
      Check(id == kUntouched, "a failed ShowToast leaves the id variable alone");
      Check(!hookDelivered_, "a toast that reached the screen is always recorded");
      Check(variant != 2 || hr == static_cast<HRESULT>(0x8007007Au) || injected || !runtime,
            "too long an image path answers 0x8007007A");
      return;
    }
    Check(variant != 2, "too long an image path is never shown");
    Check(model_.issued.insert(id).second, "an id handed out twice");
    model_.recorded.insert(id);
    if (hookDelivered_) {
      // The event came before the record, so the entry stays.
      ExpectEvent(id, static_cast<INT32>(hookEvent_), /*forgets=*/false);
    }
    Check(static_cast<bool>(hookToast_), "a shown toast passed through Show");
    if (toasts_.size() < kMostToasts) {
      toasts_.emplace_back(hookToast_, id);
    }
  }

  void Hide() {
    ToastId id = input_.Word();
    if (input_.Byte() % 2 == 0 && !model_.issued.empty()) {
      auto chosen = model_.issued.begin();
      std::advance(chosen, static_cast<long>(id % model_.issued.size()));
      id = *chosen;
    }
    const std::size_t before = standin::CallCount();
    HideToast(id);
    const bool reachedPlatform = standin::CallCount() > before;
    Check(reachedPlatform == (model_.recorded.count(id) > 0),
          "HideToast reaches the platform exactly for a recorded id");
    model_.recorded.erase(id);
  }

  void DeliverOnKnownToast() {
    if (toasts_.empty()) {
      return;
    }
    const auto& [toast, id] = toasts_[input_.Byte() % toasts_.size()];
    const auto kind = static_cast<ToastEvent>(input_.Byte() % 3);
    if (input_.Byte() % 2 == 0) {
      toast->Deliver(kind);
    } else {
      InterfaceRef<ToastNotification> held = toast;
      std::thread platform = standin::StartPlatformThread([held, kind] { held->Deliver(kind); });
      platform.join();
    }
    ExpectEvent(id, static_cast<INT32>(kind));
  }

  void ExpectEvent(ToastId id, INT32 kind, bool forgets = true) {
    if (model_.stored == &a_) {
      expected_.a.push_back({id, kind});
    } else if (model_.stored == &b_) {
      expected_.b.push_back({id, kind});
    }
    if (forgets) {
      model_.recorded.erase(id);
    }
  }

  void CheckEvents() const {
    const auto same = [](const std::vector<fuzz::RecordingHost::Event>& heard,
                         const std::vector<fuzz::RecordingHost::Event>& expected) {
      if (heard.size() != expected.size()) {
        return false;
      }
      for (std::size_t index = 0; index < heard.size(); ++index) {
        if (heard[index].id != expected[index].id || heard[index].kind != expected[index].kind) {
          return false;
        }
      }
      return true;
    };
    Check(same(a_.events, expected_.a) && same(b_.events, expected_.b),
          "every event reaches exactly the stored callback");
  }

  fuzz::Input& input_;
  fuzz::RecordingHost a_;
  fuzz::RecordingHost b_;
  Model model_;
  Expected expected_;
  unsigned hookEvent_ = 3;
  bool hookDelivered_ = false;
  InterfaceRef<ToastNotification> hookToast_;
  std::vector<std::pair<InterfaceRef<ToastNotification>, ToastId>> toasts_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::BeginInput();
  {
    fuzz::Input input(data, size);
    Sequence sequence(input);
    sequence.Run();
    fuzz::EndInput();
  }
  return 0;
}
