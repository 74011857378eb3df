// FormatMessageW: the stand-in's words for the codes that it and the module
// return (platform/error_messages.h), as the system's messages are given.
#include "platform/error_messages.h"
#include "platform/standin/win32_system.h"

#include <cstddef>
#include <cstring>
#include <string_view>

DWORD FormatMessageW(DWORD flags, const void* source, DWORD messageId, DWORD languageId, LPWSTR buffer,
                     DWORD size, va_list* arguments) {
  static_cast<void>(source);
  static_cast<void>(languageId);
  static_cast<void>(arguments);
  // The flags must match exactly: an additional one, such as FORMAT_MESSAGE_ALLOCATE_BUFFER, is
  // refused, since buffer is always written to directly. Inserts are ignored, so arguments has no
  // use.
  if (flags != (FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS) || buffer == nullptr) {
    SetLastError(static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    return 0;
  }
  const WCHAR* text = KnownErrorMessage(messageId);
  if (text == nullptr) {
    SetLastError(static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
    return 0;
  }
  const std::u16string_view message(text);
  constexpr std::u16string_view kLineBreak = u"\r\n";
  const std::size_t length = message.size() + kLineBreak.size();
  // Equality fails too, because the terminating zero needs a place: a text of 10 units gives
  // length 12 and needs a size of 13. Nothing is written to the buffer before this check.
  if (length >= size) {
    SetLastError(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    return 0;
  }
  std::memcpy(buffer, message.data(), message.size() * sizeof(WCHAR));
  std::memcpy(buffer + message.size(), kLineBreak.data(), kLineBreak.size() * sizeof(WCHAR));
  buffer[length] = 0;
  // Counted in UTF-16 units, line break included, terminating zero not.
  return static_cast<DWORD>(length);
}
