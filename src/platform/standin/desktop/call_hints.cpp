#include "platform/standin/desktop/call_hints.h"

#include "platform/standin/utf8.h"

#include <cstdint>
#include <string>

namespace standin {
namespace {

// A name is in one of the call's maps only: the host's hint takes its
// place in whichever held it.
void Forget(NotifyCall& call, const std::string& name) {
  call.hints.erase(name);
  call.byteHints.erase(name);
  call.booleanHints.erase(name);
  call.int32Hints.erase(name);
  call.numberHints.erase(name);
}

} // namespace

void ApplyHostHints(NotifyCall& call, const std::vector<ContentView::Hint>& hints) {
  for (const ContentView::Hint& hint : hints) {
    const std::string name = Narrow(hint.name);
    Forget(call, name);
    switch (hint.type) {
    case DesktopHintType::String:
      call.hints[name] = Narrow(hint.text);
      break;
    case DesktopHintType::Int32:
      call.int32Hints[name] = static_cast<std::int32_t>(hint.integer);
      break;
    case DesktopHintType::Double:
      call.numberHints[name] = hint.real;
      break;
    case DesktopHintType::Byte:
      call.byteHints[name] = static_cast<std::uint8_t>(hint.integer);
      break;
    case DesktopHintType::Boolean:
      call.booleanHints[name] = hint.integer != 0;
      break;
    case DesktopHintType::Int16:
      call.numberHints[name] = static_cast<std::int16_t>(hint.integer);
      break;
    case DesktopHintType::UInt16:
      call.numberHints[name] = static_cast<std::uint16_t>(hint.integer);
      break;
    case DesktopHintType::UInt32:
      call.numberHints[name] = static_cast<std::uint32_t>(hint.integer);
      break;
    case DesktopHintType::Int64:
      call.numberHints[name] = static_cast<std::int64_t>(hint.integer);
      break;
    case DesktopHintType::UInt64:
      call.numberHints[name] = static_cast<std::uint64_t>(hint.integer);
      break;
    }
  }
}

} // namespace standin
