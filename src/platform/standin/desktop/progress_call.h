// A toast's progress bar on the desktop's notification server, which the
// protocol has no element for: the "value" hint (INT32, 0 to 100; dunst
// and xfce4-notifyd draw it, other servers ignore it) and lines in the
// body, so that every server shows the progress.
//
// The body: the toast's own body, then one line for each of these that
// the progress has, in this order: its title; the value text, else the
// percentage ("40%"); its status. An indeterminate value sends no hint
// (dunst draws no bar for a negative one, xfce4-notifyd an empty bar) and
// no percentage: its value text and status alone tell it.
//
// An update sends the toast's Notify call again with the new values. The
// call as the show sent it, before the progress was added, is kept (and,
// for an update from another process, stored as text in the file of
// shown labels). Native only.
#pragma once

#include "platform/standin/desktop/session_bus.h"
#include "platform/standin/notifications/content_view.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace standin {

// The call of a toast with a progress bar, without the progress: its body
// is the toast's own, unescaped; `title` is the bar's, which an update
// leaves as the show set it.
struct ProgressCall {
  NotifyCall call;
  std::string title;
  bool bodyMarkup = false; // the body and the bar's texts are the server's markup
};

// The hint's value for a fraction ("0.4"): 0 to 100, rounded; none for
// "indeterminate" or what reads as no fraction.
std::optional<std::int32_t> ProgressPercent(const WideString& value);

// `base`'s call with the progress's hint and body lines, the body not yet
// escaped for a server that reads markup.
NotifyCall WithProgress(const ProgressCall& base, const ContentView::Progress& progress);

// The text that stores `base` (without replaces_id), or empty when it
// would be longer than the file keeps; and the call read back from such a
// text, none for anything else.
std::string StoreProgressCall(const ProgressCall& base);
std::optional<ProgressCall> ReadProgressCall(std::string_view text);

} // namespace standin
