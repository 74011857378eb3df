// A C event handler for the second interface that records every event it
// receives, copying what is valid during the call only.
#pragma once

#include "brevanote.h"
#include "platform/platform.h"

#include <functional>
#include <mutex>
#include <ostream>
#include <utility>
#include <vector>

struct RecordedEvent {
  ToastId id = 0;
  int32_t kind = 0;
  int32_t reason = 0;
  BrevanoteHRESULT errorCode = 0;
  WideString arguments;
  bool operator==(const RecordedEvent& other) const {
    return id == other.id && kind == other.kind && reason == other.reason && errorCode == other.errorCode &&
           arguments == other.arguments;
  }
};
void PrintTo(const RecordedEvent& event, std::ostream* out);

// What the second version of the event adds: the size the module passed,
// and each input id with what was entered (read when the size covers it).
struct RecordedInputs {
  uint32_t size = 0;
  std::vector<std::pair<WideString, WideString>> inputs;
};

class RecordingHandler {
public:
  // The options that send every event here.
  BrevanoteOptions Options(const WCHAR* shortcutName, int32_t policy = BrevanoteShortcutCreate);

  std::vector<RecordedEvent> Events() const;
  // One for each of Events(), in the same order.
  std::vector<RecordedInputs> Inputs() const;
  // Runs inside the handler, after the event is recorded.
  void SetReaction(std::function<void(const RecordedEvent&)> reaction);

private:
  static void BREVANOTE_CALL Handle(void* context, const BrevanoteToastEvent* event);

  mutable std::mutex mutex_;
  std::vector<RecordedEvent> events_;
  std::vector<RecordedInputs> inputs_;
  std::function<void(const RecordedEvent&)> reaction_;
};
