#include "platform/standin/desktop/display_time.h"

#include <algorithm>

namespace standin {

std::int32_t MillisecondsUntilExpiry(const ContentView& content) {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const auto ticks =
      static_cast<INT64>((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
  const INT64 milliseconds = (content.expiresAt - ticks) / 10000;
  return static_cast<std::int32_t>(std::clamp<INT64>(milliseconds, 1, INT32_MAX));
}

bool StaysUntilTheUserActs(const ContentView& content) {
  return content.scenario == u"urgent" || content.scenario == u"alarm" || content.scenario == u"reminder";
}

std::optional<std::chrono::milliseconds> TerminalDisplayTime(const ContentView& content,
                                                             std::optional<std::chrono::milliseconds> fixed) {
  if (content.expiresAt != 0) {
    return std::chrono::milliseconds(MillisecondsUntilExpiry(content));
  }
  // No one at a terminal can act on it: it stays until a program hides it
  // or the process ends.
  if (StaysUntilTheUserActs(content)) {
    return std::nullopt;
  }
  if (fixed) {
    return fixed;
  }
  return content.duration == u"long" ? kLongDisplayTime : kDefaultDisplayTime;
}

} // namespace standin
