// What the terminal presentation prints of a toast (terminal_toast.h): its
// texts, its image's file, its buttons' labels, and on the first line
// whose it is, its scenario and its category. Native only.
#pragma once

#include "platform/standin/notifications/content_view.h"

#include <string>

namespace standin {

// Lines of UTF-8, each ending in a line break; nothing in them acts on the
// terminal.
std::string TerminalPicture(const ContentView& content, const std::string& appId);

} // namespace standin
