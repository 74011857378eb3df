#include "support/standin_fixture.h"

#include "manager/toast_manager.h"
#include <algorithm>
#include <filesystem>
#include <ostream>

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

void StandinTest::SetUp() {
  testFolder_ = standin::MakeTemporaryFolder("brevanote-test");
  ASSERT_FALSE(testFolder_.empty()) << "no temporary folder";
  appDataFolder_ = standin::ResetToCleanProfile(testFolder_).roaming;
}

void StandinTest::TearDown() {
  // Whatever the test left recorded is forgotten the way a host would.
  EXPECT_EQ(standin::EndRun(), "");

  standin::RestoreProcessDefaults();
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
