// Words for the codes that the module and its platform return, for a
// failure that left none: the stand-in's FormatMessageW answers with them,
// and on Windows they stand in where the system has no message for a code
// (Wine has none for several of the runtime's).
#pragma once

#include "platform/platform.h"

// The words for `code` without a closing line break, or null when the code
// is none of those; a Win32 error alone has the words of its HRESULT.
const WCHAR* KnownErrorMessage(DWORD code) noexcept;
