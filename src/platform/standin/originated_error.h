// What a failing platform call of the stand-in leaves beside its code, as a
// Windows Runtime call does with RoOriginateErrorW: an error object with
// its own words, on the calling thread (SetErrorInfo), where the caller of
// the failing call finds it with GetErrorInfo. Also built for Windows, for
// the Wine tests' service.
#pragma once

#include "platform/platform.h"

namespace standin {

// Replaces the calling thread's error object; without memory it is left
// without one. `error` is the failing code the call answers.
void OriginateError(HRESULT error, const WideString& description) noexcept;

} // namespace standin
