#include "support/recording_handler.h"

#include "platform/standin/utf8.h"

void PrintTo(const RecordedEvent& event, std::ostream* out) {
  *out << "{id " << event.id << ", kind " << event.kind << ", reason " << event.reason << ", code 0x"
       << std::hex << static_cast<std::uint32_t>(event.errorCode) << std::dec << ", arguments \""
       << standin::Narrow(event.arguments.data(), event.arguments.size()) << "\"}";
}

BrevanoteOptions RecordingHandler::Options(const WCHAR* shortcutName, int32_t policy) {
  BrevanoteOptions options{};
  options.size = sizeof(options);
  options.shortcutName = shortcutName;
  options.shortcutPolicy = policy;
  options.handler = &RecordingHandler::Handle;
  options.context = this;
  return options;
}

void BREVANOTE_CALL RecordingHandler::Handle(void* context, const BrevanoteToastEvent* event) {
  auto* self = static_cast<RecordingHandler*>(context);
  RecordedEvent copy{event->id, event->kind, event->reason, event->errorCode, WideString(event->arguments)};
  std::function<void(const RecordedEvent&)> reaction;
  {
    const std::lock_guard<std::mutex> hold(self->mutex_);
    self->events_.push_back(copy);
    reaction = self->reaction_;
  }
  if (reaction) {
    reaction(copy);
  }
}

std::vector<RecordedEvent> RecordingHandler::Events() const {
  const std::lock_guard<std::mutex> hold(mutex_);
  return events_;
}

void RecordingHandler::SetReaction(std::function<void(const RecordedEvent&)> reaction) {
  const std::lock_guard<std::mutex> hold(mutex_);
  reaction_ = std::move(reaction);
}
