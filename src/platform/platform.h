// The module's one door to the platform: Windows itself, or the native
// stand-in. Nothing above this folder includes an OS header.
#pragma once

#if defined(_WIN32)
#include "platform/windows/windows_platform.h"
#else
#include "platform/standin/standin_platform.h"
#endif

#include <string>

// A UTF-16 string of the platform's wide character type.
using WideString = std::basic_string<WCHAR>;
