// The file that a toast's image names. The content holds the host's path
// behind "file:///" (toast/toast_content.h), and a path that is already
// absolute then starts with a fourth "/": presentations take the two
// apart again rather than show or send that as it stands. Native only.
#pragma once

#include "platform/platform.h"

#include <optional>
#include <string>

namespace standin {

// The absolute path of a "file:///" image, a relative path resolved
// against the working directory; none for another source (an icon name,
// another scheme).
std::optional<std::string> ImageFilePath(const WideString& source);

// The icon theme's name that a "file:///" picture stands for: a name
// without a '/' that names no file in the working directory (as
// brevanote-toast tells a file from a name); none otherwise. Servers look
// such a name up in the icon theme.
std::optional<std::string> ImageIconName(const WideString& source);

} // namespace standin
