// The fixture every module test uses: a clean stand-in before, and nothing
// outstanding after.
#pragma once

#include "brevanote.h"
#include "platform/standin/apartment.h"
#include "platform/standin/notifications/toast_service.h"
#include "support/clean_profile.h"
#include "support/standin_control.h"
#include "support/test_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// A host callback that records every event it receives.
class RecordingCallback final : public ToastCallback {
public:
  struct Event {
    ToastId id;
    int32_t kind;
    bool operator==(const Event& other) const { return id == other.id && kind == other.kind; }
  };

  void OnToastEvent(ToastId id, int32_t kind) override;

  std::vector<Event> Events() const;
  // Runs inside OnToastEvent, after the event is recorded.
  void SetReaction(std::function<void(ToastId, int32_t)> reaction);

private:
  mutable std::mutex mutex_;
  std::vector<Event> events_;
  std::function<void(ToastId, int32_t)> reaction_;
};

void PrintTo(const RecordingCallback::Event& event, std::ostream* out);

class StandinTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Operation names of the platform calls made since the last reset.
  static std::vector<std::string> Calls();
  static std::size_t CountOf(const std::string& operation);
  static void ForgetCalls();

  // Each test's own folder, holding its registry and its "APPDATA"
  // (AppData/Roaming, with the Start Menu Programs folder). The settings
  // root key exists, as on a machine where the host is installed.
  const std::string& TestFolder() const { return testFolder_; }
  const std::string& AppDataFolder() const { return appDataFolder_; }

  RecordingCallback host_;

private:
  std::string testFolder_;
  std::string appDataFolder_;
};

using standin::kSettingsRootKeyPath;

// A stand-in toast with no content, for recording in the manager directly.
InterfaceRef<standin::ToastNotification> MakeStandinToast();

// The second interface's plainest toast: a title and a body.
inline BrevanoteToast PlainToastContent() {
  BrevanoteToast toast{};
  toast.size = sizeof(toast);
  toast.title = WIDE("Title");
  toast.body = WIDE("Body");
  return toast;
}
