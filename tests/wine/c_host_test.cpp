// A C host's callback, built by hand as the header describes, receives the
// module's member-function call: on x86 a thiscall reaching a __fastcall C
// function with the object, the id and the kind where they belong.
#include "c_host.h"
#include "host.h"
#include "service/service_control.h"

namespace {

class CHostTest : public HostTest {};

TEST_F(CHostTest, ACallbackTableWrittenInCReceivesEveryEvent) {
  EnsureSettingsRoot();
  ASSERT_EQ(Module().InitializeToasts(CHost(), L"Brevanote C Host"), S_OK);
  ToastId id = 0;
  ASSERT_EQ(Module().ShowToast(L"From C", L"Body", nullptr, 0, &id), S_OK);
  const int before = CHostHeard().calls;

  ASSERT_EQ(StandinDeliverToLatest(StandinDismissed, 0), 1);

  const CHostEvents heard = CHostHeard();
  EXPECT_EQ(heard.calls, before + 1);
  EXPECT_EQ(heard.self, CHost());
  EXPECT_EQ(heard.id, id);
  EXPECT_EQ(heard.kind, ToastEventDismissed);
  // The stack survived the call: the module goes on working.
  ToastId next = 0;
  EXPECT_EQ(Module().ShowToast(L"Again", L"Body", nullptr, 0, &next), S_OK);
  EXPECT_EQ(next, id + 1);
}

} // namespace
