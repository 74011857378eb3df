// How long a toast asks to stay on the screen, as both of the native
// presentations read its content: the notification server's expire
// timeout (desktop_notifications.cpp) and the terminal's own timer
// (terminal_toast.cpp). Native only.
#pragma once

#include "platform/standin/notifications/content_view.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace standin {

// A long toast stays for 25 s, as on Windows.
inline constexpr std::chrono::milliseconds kLongDisplayTime{25000};
// A default toast's time on the terminal: about what servers give one.
inline constexpr std::chrono::milliseconds kDefaultDisplayTime{7000};
// The longest time a toast is timed for (about 24.8 days), the most that a
// server's expire timeout holds: a longer one is cut to it, so that adding
// it to a clock's now cannot overflow.
inline constexpr std::chrono::milliseconds kLongestDisplayTime{INT32_MAX};

// Milliseconds from now until the content's expiration (expiresAt set),
// at least 1 and at most kLongestDisplayTime: an expiration already past
// is the shortest wait, any INT64 expiration is taken.
std::int32_t MillisecondsUntilExpiry(const ContentView& content);

// An urgent, alarm or reminder toast, and one that never expires, stays
// until the user acts.
bool StaysUntilTheUserActs(const ContentView& content);

// When the terminal times the toast out, from now; none: it stays until it
// is hidden. The expiration first, then the scenario, then the duration;
// `fixed` (a scripted run's) replaces the platform's own times alone. At
// most kLongestDisplayTime.
std::optional<std::chrono::milliseconds> TerminalDisplayTime(const ContentView& content,
                                                             std::optional<std::chrono::milliseconds> fixed);

// A scripted run's display time as BREVANOTE_STANDIN_DISPLAY_MS gives it:
// decimal milliseconds, at most kLongestDisplayTime (a longer one, also
// one too long to parse, is cut to it); none for a null, empty, negative
// or malformed text.
std::optional<std::chrono::milliseconds> DisplayTimeFromText(const char* text);

} // namespace standin
