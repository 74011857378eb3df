// The native stand-in's presentation for a person at a terminal, outside
// tests: a shown toast is printed on stderr (terminal_picture.h) and, like
// a toast on a desktop, goes away by itself after the time it asks for
// (display_time.h: a Dismissed event with reason TimedOut, from the one
// timer thread that serves every toast) unless it was hidden or took an
// event first. One that stays until the user acts stays until it is
// hidden: no one at a terminal can act on it. Native only.
#pragma once

#include "platform/standin/notifications/presenter.h"

#include <string>

namespace standin {

void PresentOnTerminal(PresentedToast& toast, const ContentView& content, const std::string& appId);

// The toast left the screen (hidden, or an event): no timed dismissal.
void LeftTerminal(const PresentedToast* toast);

} // namespace standin
