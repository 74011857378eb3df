// The toast manager through the exports and the stand-in: initialization,
// teardown, hiding, and the delivery of events to the host.
#include "manager/toast_manager.h"
#include "platform/standin/apartment.h"
#include "support/standin_fixture.h"

#include <future>
#include <thread>

using standin::ScreenAction;

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);

namespace {

constexpr HRESULT kRefused = static_cast<HRESULT>(0x80070005u);

class ManagerTest : public StandinTest {
protected:
  ToastManager& manager_ = TheToastManager();

  void Initialize() { ASSERT_EQ(InitializeToasts(&host_, WIDE("Brevanote Test")), S_OK); }

  // Hidden toasts, in the order the screen saw them.
  static std::vector<standin::ToastNotification*> Hidden() {
    std::vector<standin::ToastNotification*> hidden;
    for (const ScreenAction& action : standin::ScreenLog()) {
      if (action.kind == ScreenAction::Hidden) {
        hidden.push_back(action.toast);
      }
    }
    return hidden;
  }
};

TEST_F(ManagerTest, InitializeRejectsMissingArgumentsWithoutTouchingAnything) {
  Initialize();
  RecordingCallback other;
  ForgetCalls();
  struct Case {
    const char* label;
    ToastCallback* callback;
    const WCHAR* name;
  } const cases[] = {
      {"null callback", nullptr, WIDE("Name")},
      {"null name", &other, nullptr},
      {"empty name", &other, WIDE("")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(InitializeToasts(c.callback, c.name), E_INVALIDARG);
  }
  EXPECT_EQ(Calls(), std::vector<std::string>{});

  // The earlier callback is still the one that hears events.
  manager_.DispatchToastEvent(41, ToastEventActivated);
  EXPECT_EQ(host_.Events(), (std::vector<RecordingCallback::Event>{{41, ToastEventActivated}}));
  EXPECT_TRUE(other.Events().empty());
}

TEST_F(ManagerTest, InitializeOnAnAlreadySingleThreadedThreadReturnsSOk) {
  ASSERT_EQ(RoInitialize(RO_INIT_SINGLETHREADED), S_OK);
  EXPECT_EQ(InitializeToasts(&host_, WIDE("Name")), S_OK);
  UnInitializeToasts();
  RoUninitialize();
}

TEST_F(ManagerTest, InitializePassesARefusedRuntimeInitializationThrough) {
  struct Case {
    const char* label;
    std::function<void()> arrange;
    HRESULT expected;
  } const cases[] = {
      {"multithreaded thread", [] { ASSERT_EQ(RoInitialize(RO_INIT_MULTITHREADED), S_OK); },
       RPC_E_CHANGED_MODE},
      {"platform refuses", [] { standin::FailCall("RoInitialize", 1, kRefused); }, kRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    standin::EndThreadRuntime();
    c.arrange();
    EXPECT_EQ(InitializeToasts(&host_, WIDE("Name")), c.expected);
    // No callback was stored.
    manager_.DispatchToastEvent(3, ToastEventDismissed);
    EXPECT_TRUE(host_.Events().empty());
  }
}

TEST_F(ManagerTest, UnInitializeEndsOnlyAnInitializationTheModuleMadeOnTheCallingThread) {
  struct Case {
    const char* label;
    // Runs on a thread that initialized the runtime itself; the module
    // then must leave that initialization in force.
    std::function<void()> act;
  } const cases[] = {
      {"no InitializeToasts", [] { UnInitializeToasts(); }},
      {"one more UnInitializeToasts than InitializeToasts",
       [this] {
         Initialize();
         UnInitializeToasts();
         UnInitializeToasts();
       }},
      {"InitializeToasts made on another thread",
       [this] {
         std::thread([this] { Initialize(); }).join();
         UnInitializeToasts();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_EQ(RoInitialize(RO_INIT_SINGLETHREADED), S_OK);
    c.act();
    EXPECT_TRUE(standin::ThreadHasRuntime()) << "the host's own initialization was ended";
    RoUninitialize();
    EXPECT_FALSE(standin::ThreadHasRuntime());
  }
}

TEST_F(ManagerTest, UnInitializeInsideACallbackLeavesTheDeliveringThreadInitialized) {
  Initialize();
  std::promise<void> tornDown;
  std::promise<void> initializedAgain;
  HRESULT shown = E_FAIL;
  host_.SetReaction([&](ToastId id, int32_t) {
    if (id == 1) {
      UnInitializeToasts();
    } else {
      ToastId shownId = 0;
      shown = ShowToast(WIDE("From"), WIDE("the callback"), nullptr, 0, &shownId);
    }
  });
  // One platform thread delivers both events, with its own initialization.
  std::thread platform = standin::StartPlatformThread([&] {
    manager_.DispatchToastEvent(1, ToastEventActivated);
    tornDown.set_value();
    initializedAgain.get_future().wait();
    manager_.DispatchToastEvent(2, ToastEventActivated);
  });
  tornDown.get_future().wait();
  Initialize();
  initializedAgain.set_value();
  platform.join();
  EXPECT_EQ(shown, S_OK) << "the platform thread lost its runtime initialization";
  UnInitializeToasts(); // the first initialization is ended by the fixture
}

TEST_F(ManagerTest, TeardownHidesInAscendingOrderAndForgetsAllEvenWhenAHideFails) {
  Initialize();
  const auto seven = MakeStandinToast();
  const auto two = MakeStandinToast();
  const auto five = MakeStandinToast();
  manager_.RecordToast(7, InterfaceRef<winrt_toast::IToastNotification>(seven.Get()));
  manager_.RecordToast(2, InterfaceRef<winrt_toast::IToastNotification>(two.Get()));
  manager_.RecordToast(5, InterfaceRef<winrt_toast::IToastNotification>(five.Get()));
  ForgetCalls();
  // The first hide (id 2) fails; 5 and 7 are still hidden.
  standin::FailCall("Hide", 1, kRefused);

  UnInitializeToasts();

  EXPECT_EQ(CountOf("Hide"), 3u);
  EXPECT_EQ(Hidden(), (std::vector<standin::ToastNotification*>{five.Get(), seven.Get()}));
  EXPECT_EQ(Calls().back(), "RoUninitialize");
  for (const ToastId id : {2u, 5u, 7u}) {
    EXPECT_FALSE(manager_.TakeToast(id)) << id;
  }
}

TEST_F(ManagerTest, TeardownSurvivesEachToastsEventArrivingOnItsOwnThreadDuringTheHide) {
  Initialize();
  std::vector<ToastId> ids(3);
  for (ToastId& id : ids) {
    ASSERT_EQ(ShowToast(WIDE("Title"), WIDE("Body"), nullptr, 0, &id), S_OK);
  }
  // As a platform that routes the Dismissed event through the hiding
  // thread's apartment: the event takes the entry out of the table while
  // the walk is hiding it.
  standin::SetHideHook([](standin::ToastNotification& toast) {
    toast.Deliver(standin::ToastEvent::Dismissed, winrt_toast::ToastDismissalReason_ApplicationHidden);
  });
  ForgetCalls();

  UnInitializeToasts();

  EXPECT_EQ(CountOf("Hide"), 3u);
  EXPECT_EQ(Hidden().size(), 3u);
  EXPECT_TRUE(host_.Events().empty()) << "the callback was dropped before the walk";
  for (const ToastId id : ids) {
    EXPECT_FALSE(manager_.TakeToast(id)) << id;
  }
}

TEST_F(ManagerTest, HideFailuresAtEveryStepAreSwallowed) {
  Initialize();
  for (const char* step :
       {"RoGetActivationFactory", "WindowsCreateStringReference", "CreateToastNotifierWithId", "Hide"}) {
    SCOPED_TRACE(step);
    const auto toast = MakeStandinToast();
    manager_.RecordToast(9, InterfaceRef<winrt_toast::IToastNotification>(toast.Get()));
    standin::FailCall(step, 1, kRefused);
    HideToast(9);
    EXPECT_FALSE(manager_.TakeToast(9));
    standin::ClearFaults();
  }
}

TEST_F(ManagerTest, HideToastMakesOnePlatformHideAndNoneForUnknownOrAlreadyTakenIds) {
  Initialize();
  const auto toast = MakeStandinToast();
  manager_.RecordToast(4, InterfaceRef<winrt_toast::IToastNotification>(toast.Get()));
  const auto evented = MakeStandinToast();
  manager_.RecordToast(6, InterfaceRef<winrt_toast::IToastNotification>(evented.Get()));
  ForgetCalls();

  HideToast(4);
  EXPECT_EQ(Hidden(), std::vector<standin::ToastNotification*>{toast.Get()});
  ForgetCalls();
  HideToast(4);                                        // second time
  HideToast(12345);                                    // never handed out
  manager_.DispatchToastEvent(6, ToastEventDismissed); // an event took it
  HideToast(6);
  EXPECT_EQ(Calls(), std::vector<std::string>{});
}

TEST_F(ManagerTest, EventsReachTheHostWhetherOrNotTheIdIsRecorded) {
  Initialize();
  const auto toast = MakeStandinToast();
  manager_.RecordToast(8, InterfaceRef<winrt_toast::IToastNotification>(toast.Get()));
  ForgetCalls();

  manager_.DispatchToastEvent(8, ToastEventActivated);
  manager_.DispatchToastEvent(8, ToastEventFailed); // a duplicate
  manager_.DispatchToastEvent(99, ToastEventDismissed);

  EXPECT_EQ(host_.Events(), (std::vector<RecordingCallback::Event>{
                                {8, ToastEventActivated}, {8, ToastEventFailed}, {99, ToastEventDismissed}}));
  EXPECT_FALSE(manager_.TakeToast(8));
  EXPECT_EQ(Calls(), std::vector<std::string>{}) << "an event never hides";
}

TEST_F(ManagerTest, EventsAfterTeardownReachNobodyUntilTheNextInitialize) {
  Initialize();
  UnInitializeToasts();
  manager_.DispatchToastEvent(1, ToastEventActivated);
  EXPECT_TRUE(host_.Events().empty());

  Initialize();
  manager_.DispatchToastEvent(2, ToastEventActivated);
  EXPECT_EQ(host_.Events(), (std::vector<RecordingCallback::Event>{{2, ToastEventActivated}}));
}

TEST_F(ManagerTest, ASecondInitializeReplacesTheCallbackAndKeepsTheTable) {
  Initialize();
  const auto toast = MakeStandinToast();
  manager_.RecordToast(3, InterfaceRef<winrt_toast::IToastNotification>(toast.Get()));
  RecordingCallback second;
  ASSERT_EQ(InitializeToasts(&second, WIDE("Other")), S_OK);

  manager_.DispatchToastEvent(3, ToastEventActivated);
  EXPECT_TRUE(host_.Events().empty());
  EXPECT_EQ(second.Events(), (std::vector<RecordingCallback::Event>{{3, ToastEventActivated}}));
  UnInitializeToasts(); // the second initialization is ended by the fixture
}

TEST_F(ManagerTest, RecordingAnIdAgainReleasesTheOlderToastWithoutHidingIt) {
  Initialize();
  auto older = MakeStandinToast();
  const auto newer = MakeStandinToast();
  manager_.RecordToast(5, InterfaceRef<winrt_toast::IToastNotification>(older.Get()));
  const long before = standin::Live().objects;
  manager_.RecordToast(5, InterfaceRef<winrt_toast::IToastNotification>(newer.Get()));
  older.Reset();
  EXPECT_EQ(standin::Live().objects, before - 1) << "the older toast is gone";
  EXPECT_TRUE(standin::ScreenLog().empty());
  EXPECT_EQ(manager_.TakeToast(5).Get(), newer.Get());
}

TEST_F(ManagerTest, ACallbackMayHideAnotherToastOnItsOwnThread) {
  Initialize();
  const auto other = MakeStandinToast();
  manager_.RecordToast(2, InterfaceRef<winrt_toast::IToastNotification>(other.Get()));
  host_.SetReaction([](ToastId id, int32_t) {
    if (id == 1) {
      HideToast(2);
    }
  });
  // Delivered from a platform thread, as Windows does.
  std::thread platform =
      standin::StartPlatformThread([this] { manager_.DispatchToastEvent(1, ToastEventActivated); });
  platform.join();
  EXPECT_FALSE(manager_.TakeToast(2));
  EXPECT_EQ(standin::ScreenLog().size(), 1u);
}

TEST_F(ManagerTest, NoEventReachesTheHostOnceTeardownHasReturned) {
  Initialize();
  std::atomic<bool> tornDown{false};
  std::atomic<int> lateEvents{0};
  host_.SetReaction([&](ToastId, int32_t) {
    if (tornDown.load()) {
      ++lateEvents;
    }
  });
  std::atomic<bool> stop{false};
  std::vector<std::thread> platform;
  platform.reserve(4);
  for (int t = 0; t < 4; ++t) {
    platform.emplace_back([&, t] {
      for (ToastId id = 0; !stop.load(); ++id) {
        manager_.DispatchToastEvent(id * 4 + static_cast<ToastId>(t), ToastEventDismissed);
      }
    });
  }
  while (host_.Events().size() < 100) {
    std::this_thread::yield();
  }
  UnInitializeToasts();
  tornDown = true;
  for (int i = 0; i < 1000; ++i) {
    manager_.DispatchToastEvent(1, ToastEventActivated);
  }
  stop = true;
  for (std::thread& thread : platform) {
    thread.join();
  }
  EXPECT_EQ(lateEvents.load(), 0);
}

TEST_F(ManagerTest, DllMainAnswersTrueForEveryReason) {
  for (const DWORD reason : {DLL_PROCESS_ATTACH, DLL_THREAD_ATTACH, DLL_THREAD_DETACH, DLL_PROCESS_DETACH}) {
    EXPECT_EQ(DllMain(nullptr, reason, nullptr), TRUE) << reason;
  }
}

} // namespace
