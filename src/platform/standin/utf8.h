// UTF-16 text as UTF-8, for what the stand-in writes out: serialized
// documents, files, the terminal and the session bus.
#pragma once

#include "platform/platform.h"

#include <cstddef>
#include <string>

namespace standin {

// An unpaired surrogate, which has no UTF-8 form, becomes U+FFFD.
std::string Narrow(const WCHAR* text, std::size_t length);

} // namespace standin
