// The characters of a string handle the service was given, copied.
#pragma once

#include "platform/platform.h"

namespace standin {

inline WideString TextOf(HSTRING string) {
  UINT32 length = 0;
  PCWSTR buffer = WindowsGetStringRawBuffer(string, &length);
  return buffer == nullptr ? WideString() : WideString(buffer, length);
}

} // namespace standin
