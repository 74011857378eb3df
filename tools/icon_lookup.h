// -i/--icon's value, which notify-send takes as a file or as an icon
// theme's name ("dialog-information"). The module takes files only, so a
// name becomes the file that the icon themes give it.
#pragma once

#include <string>

// The image file for `value` (UTF-8) in `file`: the value itself when it
// holds a path separator or names an existing file. Otherwise, on Linux,
// the first of, for each theme (hicolor, then Adwaita) and each base
// folder ($HOME/.icons, $XDG_DATA_HOME/icons, then icons/ of each of
// $XDG_DATA_DIRS, with the defaults of the base directory rules):
// THEME/SIZE/CONTEXT/NAME.png or .svg, the fixed sizes ("48x48") from the
// largest down and then "scalable", the contexts in name order; then
// /usr/share/pixmaps/NAME.png, .svg or .xpm. On Windows a name is no file.
// False, with the reason in `why`, when a name gives no file.
bool ResolveIcon(const std::string& value, std::string& file, std::string& why);
