// The platform's own words for a failure: the text that a failing call
// left in the calling thread's error object (IRestrictedErrorInfo's
// restricted description, else IErrorInfo's description); and the system's
// message for the code, for a failure that left none.
#pragma once

#include "platform/platform.h"

// Leaves the calling thread without an error object, so that one found
// later was left by a call made since.
void ForgetPlatformErrorText() noexcept;

// Takes the calling thread's error object and answers its text; empty when
// there is none, when it names a code other than `failure` (it was left by
// another failing call), or when it cannot be read. May raise
// std::bad_alloc.
WideString TakePlatformErrorText(HRESULT failure);

// The system's message for the code (FormatMessageW), without the closing
// line break; where it has none, the words of error_messages.h; empty when
// neither knows the code. May raise std::bad_alloc.
WideString SystemErrorText(HRESULT failure);
