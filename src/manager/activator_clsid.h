// The CLSID of a host's toast activator, as the options give it: the
// registry's form "{01234567-89AB-CDEF-0123-456789ABCDEF}", hex digits of
// either case. Parsed here rather than by the platform, whose parsers also
// take other forms.
#pragma once

#include "platform/platform.h"

struct ActivatorClsid {
  CLSID value{};
  // The one form the module writes everywhere: upper case, in braces.
  WCHAR text[39] = {};
};

// False, with *parsed untouched, for anything but exactly that form.
bool ParseActivatorClsid(PCWSTR text, ActivatorClsid* parsed) noexcept;
