// The exports as a host reaches them: argument checks and the runtime
// initialization of the calling thread.
#include "host.h"

#include "service/service_control.h"

#include <objbase.h>
#include <roapi.h>

#include <functional>
#include <future>
#include <thread>

namespace {

using ExportsTest = HostTest;

TEST_F(ExportsTest, InitializeRejectsMissingArgumentsAndKeepsTheEarlierCallback) {
  Initialize();
  RecordingHost other;
  struct Case {
    const char* label;
    ToastCallback* callback;
    const wchar_t* name;
  } const cases[] = {
      {"null callback", nullptr, L"Name"},
      {"null name", &other, nullptr},
      {"empty name", &other, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Module().InitializeToasts(c.callback, c.name), E_INVALIDARG);
  }
  EXPECT_EQ(CallLog(), std::vector<std::string>{});
}

TEST_F(ExportsTest, InitializeOnAThreadAlreadySingleThreadedReturnsSOk) {
  ASSERT_EQ(RoInitialize(RO_INIT_SINGLETHREADED), S_OK);
  EXPECT_EQ(Module().InitializeToasts(&host_, L"Brevanote Wine Test"), S_OK);
  Module().UnInitializeToasts();
  RoUninitialize();
}

TEST_F(ExportsTest, InitializeOnAMultithreadedThreadPassesTheRefusalThrough) {
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  EXPECT_EQ(Module().InitializeToasts(&host_, L"Brevanote Wine Test"), RPC_E_CHANGED_MODE);
  BrevanoteOptions options{};
  options.size = sizeof(options);
  options.shortcutPolicy = BrevanoteShortcutNone;
  EXPECT_EQ(Module().InitializeToastsWithOptions(&options), RPC_E_CHANGED_MODE);
  CoUninitialize();
}

// The thread that initialized may show; another thread of the host, with
// no runtime of its own, is refused by the platform, and the module passes
// the refusal on with the id variable untouched.
TEST_F(ExportsTest, ShowingOnAThreadWithoutTheRuntimeReturnsNotInitialized) {
  Initialize();
  BrevanoteToast toast{};
  toast.size = sizeof(toast);
  toast.title = L"Title";
  toast.body = L"Body";
  struct Case {
    const char* label;
    std::function<HRESULT(ToastId*)> show;
  } const cases[] = {
      {"ShowToast", [this](ToastId* id) { return Module().ShowToast(L"Title", L"Body", nullptr, 0, id); }},
      {"ShowToastWithContent",
       [this, &toast](ToastId* id) { return Module().ShowToastWithContent(&toast, id); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    HRESULT shown = S_OK;
    ToastId id = 77;
    std::thread([&] { shown = c.show(&id); }).join();
    EXPECT_EQ(shown, CO_E_NOTINITIALIZED);
    EXPECT_EQ(id, 77u);
  }
}

// While a thread of the process holds a multithreaded apartment, a thread
// without an initialization of its own belongs to it, and may show.
TEST_F(ExportsTest, ShowingOnAThreadWithoutTheRuntimeSucceedsWhileTheProcessHasAMultithreadedApartment) {
  Initialize();
  std::promise<void> joined;
  std::promise<void> leave;
  std::thread holder([&] {
    const HRESULT initialized = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    joined.set_value();
    leave.get_future().wait();
    if (SUCCEEDED(initialized)) {
      CoUninitialize();
    }
  });
  joined.get_future().wait();
  HRESULT shown = E_FAIL;
  ToastId id = 0;
  std::thread([&] { shown = Module().ShowToast(L"Title", L"Body", nullptr, 0, &id); }).join();
  leave.set_value();
  holder.join();
  EXPECT_EQ(shown, S_OK);
}

TEST_F(ExportsTest, ShowToastWithoutAnIdVariableIsRejectedBeforeAnything) {
  Initialize();
  EXPECT_EQ(Module().ShowToast(L"Title", L"Body", nullptr, 0, nullptr), E_INVALIDARG);
  EXPECT_EQ(CallLog(), std::vector<std::string>{});
}

TEST_F(ExportsTest, HideToastOfAnUnknownIdMakesNoPlatformCall) {
  Initialize();
  Module().HideToast(12345);
  Module().HideToast(12345);
  EXPECT_EQ(CallLog(), std::vector<std::string>{});
}

TEST_F(ExportsTest, ExportsWorkBeforeInitializeAndAfterUnInitialize) {
  Module().HideToast(1);
  Module().UnInitializeToasts();
  const unsigned char metro = Module().IsMetroMode();
  EXPECT_TRUE(metro == 0 || metro == 1);
  Initialize();
  Module().UnInitializeToasts();
  Module().UnInitializeToasts();
}

// UnInitializeToasts ends only a runtime initialization that the module
// made on the calling thread: a second RoInitialize answering S_FALSE shows
// the host's own still in force.
TEST_F(ExportsTest, UnInitializeLeavesTheHostsOwnInitializationInForce) {
  struct Case {
    const char* label;
    std::function<void()> act;
  } const cases[] = {
      {"no InitializeToasts", [this] { Module().UnInitializeToasts(); }},
      {"one more UnInitializeToasts than InitializeToasts",
       [this] {
         Initialize();
         Module().UnInitializeToasts();
         Module().UnInitializeToasts();
       }},
      {"InitializeToasts made on another thread",
       [this] {
         std::thread([this] {
           EXPECT_EQ(Module().InitializeToasts(&host_, L"Brevanote Wine Test"), S_OK);
           RoUninitialize();
         }).join();
         Module().UnInitializeToasts();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_EQ(RoInitialize(RO_INIT_SINGLETHREADED), S_OK);
    c.act();
    EXPECT_EQ(RoInitialize(RO_INIT_SINGLETHREADED), S_FALSE) << "the host's initialization was ended";
    RoUninitialize();
    RoUninitialize();
  }
}

TEST_F(ExportsTest, UnInitializeInsideACallbackLeavesTheDeliveringThreadInitialized) {
  Initialize();
  HRESULT again = E_FAIL;
  host_.SetReaction([this, &again](ToastId, int32_t) {
    Module().UnInitializeToasts();
    // The platform's own multithreaded initialization of the thread.
    again = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (SUCCEEDED(again)) {
      CoUninitialize();
    }
  });
  ToastId id = 0;
  ASSERT_EQ(Module().ShowToast(L"Title", L"Body", nullptr, 0, &id), S_OK);
  ASSERT_NE(StandinDeliverToLatest(StandinActivated, 0), 0);
  EXPECT_EQ(again, S_FALSE) << "the delivering thread's initialization was ended";
}

} // namespace
