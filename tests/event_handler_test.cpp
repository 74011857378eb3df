// The toast event handler: its interface table, reference count, id
// sequence and the events it passes on.
#include "support/standin_fixture.h"
#include "toast/toast_event_handler.h"
#include "toast/toast_id_counter.h"

using winrt_toast::IID_IToastActivatedHandler;
using winrt_toast::IID_IToastDismissedHandler;
using winrt_toast::IID_IToastFailedHandler;

namespace {

class EventHandlerTest : public StandinTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    ASSERT_EQ(InitializeToasts(&host_, WIDE("Handler Test")), S_OK);
  }
};

// The count after one more AddRef and Release, without changing it.
ULONG ReferencesOf(ToastEventHandler* handler) {
  // The AddRef has to come first: with one reference the count goes 1, 2, 1, while a Release first
  // would destroy the handler.
  handler->AddRef();
  return handler->Release();
}

TEST_F(EventHandlerTest, QueryInterfaceAnswersTheSameTableOnEveryEntry) {
  auto* handler = new ToastEventHandler();
  IUnknown* const activated = handler->ActivatedEntry();
  IUnknown* const dismissed = handler->DismissedEntry();
  IUnknown* const failed = handler->FailedEntry();
  struct Case {
    const char* label;
    const IID* iid;
    IUnknown* expected; // null: refused
  } const cases[] = {
      {"IUnknown", &IID_IUnknown, activated},
      {"Activated", &IID_IToastActivatedHandler, activated},
      {"Dismissed", &IID_IToastDismissedHandler, dismissed},
      {"Failed", &IID_IToastFailedHandler, failed},
      {"IInspectable", &IID_IInspectable, nullptr},
      {"IToastNotification", &winrt_toast::IID_IToastNotification, nullptr},
  };
  for (IUnknown* entry : {activated, dismissed, failed}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.label);
      // A non-null start value shows that a refusal writes null instead of leaving the pointer as
      // it was.
      void* out = reinterpret_cast<void*>(1);
      const HRESULT hr = entry->QueryInterface(*c.iid, &out);
      if (c.expected == nullptr) {
        EXPECT_EQ(hr, E_NOINTERFACE);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(ReferencesOf(handler), 1u);
      } else {
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(out, c.expected);
        // One reference from the test plus one from QueryInterface. It is released through the
        // returned pointer, so the next case starts at 1 again.
        EXPECT_EQ(ReferencesOf(handler), 2u);
        static_cast<IUnknown*>(out)->Release();
      }
    }
  }
  EXPECT_EQ(handler->ActivatedEntry()->Release(), 0u);
}

TEST_F(EventHandlerTest, CountsReferencesAndDestroysAtZero) {
  auto* handler = new ToastEventHandler();
  // The entries share one count: up to 2 through one, down to 1 through another, and to 0 through
  // the third.
  EXPECT_EQ(handler->DismissedEntry()->AddRef(), 2u);
  EXPECT_EQ(handler->FailedEntry()->Release(), 1u);
  EXPECT_EQ(handler->ActivatedEntry()->Release(), 0u);
}

TEST_F(EventHandlerTest, IdsRiseByOneAndWrapFromTheLargestToZero) {
  const ToastId before = toast_id_counter::last.load();
  // The counter holds the last id given out, so from 4294967294 the next handlers get 4294967295,
  // then 0 by unsigned wraparound, then 1.
  toast_id_counter::last = 4294967294u;
  std::vector<ToastId> ids;
  for (int i = 0; i < 3; ++i) {
    auto* handler = new ToastEventHandler();
    ids.push_back(handler->GetId());
    handler->ActivatedEntry()->Release();
  }
  EXPECT_EQ(ids, (std::vector<ToastId>{4294967295u, 0u, 1u}));
  // The counter outlives this test, so its former value is put back for whatever runs later in the
  // process.
  toast_id_counter::last = before;
}

TEST_F(EventHandlerTest, EachEntryPassesItsKindAndNothingElseEveryTime) {
  auto* handler = new ToastEventHandler();
  const ToastId id = handler->GetId();
  const auto toast = MakeStandinToast();
  winrt_toast::IToastNotification* const sender = toast.Get();
  EXPECT_EQ(handler->ActivatedEntry()->Invoke(sender, nullptr), S_OK);
  EXPECT_EQ(handler->DismissedEntry()->Invoke(sender, nullptr), S_OK);
  // The second dismissal is deliberate: an earlier event, even of the same kind, must not silence
  // the handler.
  EXPECT_EQ(handler->DismissedEntry()->Invoke(sender, nullptr), S_OK);
  EXPECT_EQ(handler->FailedEntry()->Invoke(sender, nullptr), S_OK);
  EXPECT_EQ(host_.Events(), (std::vector<RecordingCallback::Event>{{id, ToastEventActivated},
                                                                   {id, ToastEventDismissed},
                                                                   {id, ToastEventDismissed},
                                                                   {id, ToastEventFailed}}));
  handler->ActivatedEntry()->Release();
}

TEST_F(EventHandlerTest, TheDismissalReasonAndFailureCodeNeverReachTheHost) {
  auto* handler = new ToastEventHandler();
  const ToastId id = handler->GetId();
  const auto toast = MakeStandinToast();
  EventRegistrationToken token{};
  ASSERT_EQ(toast->add_Dismissed(handler->DismissedEntry(), &token), S_OK);
  ASSERT_EQ(toast->add_Failed(handler->FailedEntry(), &token), S_OK);
  handler->ActivatedEntry()->Release(); // the toast's registrations keep it alive
  // Three different reasons must give three equal events, since a recorded event here holds just
  // the id and the kind.
  for (const INT32 reason : {0, 1, 2}) {
    toast->Deliver(standin::ToastEvent::Dismissed, reason);
  }
  toast->Deliver(standin::ToastEvent::Failed, static_cast<INT32>(0x80004005u));
  EXPECT_EQ(host_.Events(), (std::vector<RecordingCallback::Event>{{id, ToastEventDismissed},
                                                                   {id, ToastEventDismissed},
                                                                   {id, ToastEventDismissed},
                                                                   {id, ToastEventFailed}}));
}

} // namespace
