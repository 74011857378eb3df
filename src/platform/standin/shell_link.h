// The stand-in shell link: IShellLinkW (SetPath, SetArguments),
// IPropertyStore (SetValue, Commit; GetValue of the activator's class) and
// IPersistFile (Save). Every other method answers UnexpectedCall.
//
// Save writes, at the given path and replacing a file already there, a
// freedesktop Desktop Entry file:
//
//   [Desktop Entry]
//   Type=Application
//   Name=<the file's name without its extension>
//   Exec=<target> <arguments>
//   X-AppUserModel-ID=<the committed application identity>
//   X-AppUserModel-ToastActivatorCLSID=<the committed activator's class>
//
// The target is quoted by the Desktop Entry rules when it holds a reserved
// character; the arguments follow as the link's command line, as they
// stand; '%' is doubled. Values are escaped as Desktop Entry strings (\\,
// \n, \t, \r). The identity and activator lines are there only when that
// property was set (the class as a VT_CLSID, "{...}" in upper case) and
// committed. A folder that does not exist fails as on Windows, with
// 0x80070003 (path not found).
#pragma once

#include "platform/platform.h"

namespace standin {

// What CoCreateInstance makes for CLSID_ShellLink.
HRESULT CreateShellLink(REFIID iid, void** object);

} // namespace standin
