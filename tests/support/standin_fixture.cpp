#include "support/standin_fixture.h"

#include "manager/toast_manager.h"
#include "platform/standin/app_visibility.h"
#include "platform/standin/environment.h"
#include "platform/standin/native_files.h"
#include "platform/standin/registry.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <unistd.h>

void RecordingCallback::OnToastEvent(ToastId id, int32_t kind) {
  std::function<void(ToastId, int32_t)> reaction;
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    events_.push_back(Event{id, kind});
    reaction = reaction_;
  }
  if (reaction) {
    reaction(id, kind);
  }
}

std::vector<RecordingCallback::Event> RecordingCallback::Events() const {
  const std::lock_guard<std::mutex> hold(mutex_);
  return events_;
}

void RecordingCallback::SetReaction(std::function<void(ToastId, int32_t)> reaction) {
  const std::lock_guard<std::mutex> hold(mutex_);
  reaction_ = std::move(reaction);
}

void PrintTo(const RecordingCallback::Event& event, std::ostream* out) {
  *out << "{id " << event.id << ", kind " << event.kind << "}";
}

namespace {

std::string MakeTestFolder() {
  const char* temporary = std::getenv("TMPDIR");
  std::string pattern =
      std::string(temporary != nullptr && temporary[0] != 0 ? temporary : "/tmp") + "/brevanote-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "no temporary folder";
  }
  return pattern;
}

} // namespace

void StandinTest::SetUp() {
  standin::ResetForTest();
  standin::ClearScreen();
  standin::EndThreadRuntime();

  testFolder_ = MakeTestFolder();
  standin::SetRegistryFolder(testFolder_ + "/registry");
  standin::CreateRegistryKey(kSettingsRootKeyPath);
  appDataFolder_ = testFolder_ + "/AppData/Roaming";
  standin::CreateProgramsFolder(appDataFolder_);
  standin::ClearEnvironmentOverrides();
  standin::SetEnvironmentValue(u"APPDATA", standin::FromUtf8(appDataFolder_));
  standin::SetExecutablePath(std::nullopt);
  standin::SetRegGetValueHook(nullptr);
  standin::ResetVisibility();
}

void StandinTest::TearDown() {
  // Whatever the test left recorded is forgotten the way a host would.
  UnInitializeToasts();
  standin::ClearScreen();
  standin::EndThreadRuntime();
  EXPECT_EQ(standin::Live(), standin::Outstanding{}) << standin::Describe(standin::Live());
  EXPECT_EQ(standin::UnexpectedCalls(), std::vector<std::string>{});

  standin::ClearEnvironmentOverrides();
  standin::SetExecutablePath(std::nullopt);
  standin::SetRegGetValueHook(nullptr);
  standin::ResetVisibility();
  standin::SetRegistryFolder("");
  std::error_code ignored;
  std::filesystem::remove_all(testFolder_, ignored);
}

std::vector<std::string> StandinTest::Calls() { return standin::CallLog(); }

std::size_t StandinTest::CountOf(const std::string& operation) {
  const auto calls = standin::CallLog();
  return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), operation));
}

void StandinTest::ForgetCalls() { standin::ResetForTest(); }

InterfaceRef<standin::ToastNotification> MakeStandinToast() {
  return InterfaceRef<standin::ToastNotification>::TakeOver(
      standin::MakeObject<standin::ToastNotification>(nullptr));
}
