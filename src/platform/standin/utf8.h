// UTF-16 text as UTF-8 and back (text/utf.h), for what the stand-in shows,
// writes out and names natively: serialized documents, the terminal, the
// session bus, file names, environment values and the user's files.
#pragma once

#include "platform/platform.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace standin {

// An unpaired surrogate, which has no UTF-8 form, becomes U+FFFD: a toast
// a person reads, or its document, is shown with the one character
// replaced rather than not at all, as Windows draws such text; and a
// native name still names something, as it always has in the stand-in's
// files.
std::string Narrow(const WCHAR* text, std::size_t length);
std::string Narrow(const WideString& text);
std::string Narrow(HSTRING text);

// Every unit kept, for a key that must tell any two strings apart:
// well-formed text as UTF-8, an unpaired surrogate as the three bytes of
// its value in UTF-8's pattern, which no UTF-8 text holds.
std::string NarrowEveryUnit(const WideString& text);

// What others said (a bus peer's error message) or named (a native name
// or value, which is bytes and may be no UTF-8), with U+FFFD in place of
// each ill-formed part, for the same reason.
WideString Widen(std::string_view text);

} // namespace standin
