// Everything the module needs from the native platform in one include.
#pragma once

#include "platform/standin/win32_api.h"
#include "platform/standin/win32_error_info.h"
#include "platform/standin/win32_shell.h"
#include "platform/standin/win32_system.h"
#include "platform/standin/win32_types.h"

#define WIDE(text) u##text
