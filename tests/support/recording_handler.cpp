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
  RecordedInputs entered{event->size, {}};
  if (event->size >= BREVANOTE_TOAST_EVENT_SIZE_V2) {
    for (uint32_t index = 0; index < event->inputCount; ++index) {
      entered.inputs.emplace_back(event->inputs[index].id, event->inputs[index].value);
    }
  }
  std::function<void(const RecordedEvent&)> reaction;
  {
    const std::lock_guard<std::mutex> hold(self->mutex_);
    self->events_.push_back(copy);
    self->inputs_.push_back(std::move(entered));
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

std::vector<RecordedInputs> RecordingHandler::Inputs() const {
  const std::lock_guard<std::mutex> hold(mutex_);
  return inputs_;
}

void RecordingHandler::SetReaction(std::function<void(const RecordedEvent&)> reaction) {
  const std::lock_guard<std::mutex> hold(mutex_);
  reaction_ = std::move(reaction);
}
