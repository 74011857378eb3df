// The module's one door to the platform, and the one place that knows which
// platform it is on: Windows itself, or the native stand-in. Nothing above
// this folder includes an OS header; nothing outside platform/windows and
// platform/standin tests _WIN32 but this file. Each side's holder_state.h
// has what the shared holders that differ (RecursiveLock, ThreadCount,
// ThreadText) keep there.
#pragma once

#if defined(_WIN32)
#include "platform/windows/holder_state.h"
#include "platform/windows/windows_platform.h"
#else
#include "platform/standin/holder_state.h"
#include "platform/standin/standin_platform.h"
#endif

#include <string>

// A UTF-16 string of the platform's wide character type.
using WideString = std::basic_string<WCHAR>;
