// A C event handler for the second interface that records every event it
// receives, copying what is valid during the call only.
#pragma once

#include "brevanote.h"
#include "platform/platform.h"

#include <functional>
#include <mutex>
#include <ostream>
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

class RecordingHandler {
public:
  // The options that send every event here.
  BrevanoteOptions Options(const WCHAR* shortcutName, int32_t policy = BrevanoteShortcutCreate);

  std::vector<RecordedEvent> Events() const;
  // Runs inside the handler, after the event is recorded.
  void SetReaction(std::function<void(const RecordedEvent&)> reaction);

private:
  static void BREVANOTE_CALL Handle(void* context, const BrevanoteToastEvent* event);

  mutable std::mutex mutex_;
  std::vector<RecordedEvent> events_;
  std::function<void(const RecordedEvent&)> reaction_;
};
