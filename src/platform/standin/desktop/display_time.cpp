#include "platform/standin/desktop/display_time.h"

#include <algorithm>
#include <cstdlib>

namespace standin {

std::int32_t MillisecondsUntilExpiry(const ContentView& content) {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const auto ticks =
      static_cast<INT64>((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
  if (content.expiresAt <= ticks) {
    return 1;
  }
  // The host's expiration may be any INT64: the difference of two of them
  // fits in 64 unsigned bits, not always in 64 signed ones.
  const std::uint64_t ahead =
      static_cast<std::uint64_t>(content.expiresAt) - static_cast<std::uint64_t>(ticks);
  constexpr std::uint64_t kTicksPerMillisecond = 10000;
  const std::uint64_t milliseconds = ahead / kTicksPerMillisecond;
  return static_cast<std::int32_t>(
      std::clamp<std::uint64_t>(milliseconds, 1, static_cast<std::uint64_t>(kLongestDisplayTime.count())));
}

bool StaysUntilTheUserActs(const ContentView& content) {
  return content.neverExpires || content.scenario == u"urgent" || content.scenario == u"alarm" ||
         content.scenario == u"reminder";
}

std::optional<std::chrono::milliseconds> TerminalDisplayTime(const ContentView& content,
                                                             std::optional<std::chrono::milliseconds> fixed) {
  if (content.expiresAt != 0) {
    return std::chrono::milliseconds(MillisecondsUntilExpiry(content));
  }
  // No one at a terminal can act on it: it stays until a program hides it
  // or the process ends. So does a toast of high priority, as a server
  // keeps a critical one.
  if (StaysUntilTheUserActs(content) || content.highPriority) {
    return std::nullopt;
  }
  if (fixed) {
    return std::clamp(*fixed, std::chrono::milliseconds::zero(), kLongestDisplayTime);
  }
  return content.duration == u"long" ? kLongDisplayTime : kDefaultDisplayTime;
}

std::optional<std::chrono::milliseconds> DisplayTimeFromText(const char* text) {
  if (text == nullptr) {
    return std::nullopt;
  }
  char* end = nullptr;
  const long long milliseconds = std::strtoll(text, &end, 10);
  if (end == text || *end != 0 || milliseconds < 0) {
    return std::nullopt;
  }
  // Beyond long long, strtoll answers its largest with ERANGE: cut too.
  return std::chrono::milliseconds(std::min<long long>(milliseconds, kLongestDisplayTime.count()));
}

} // namespace standin
