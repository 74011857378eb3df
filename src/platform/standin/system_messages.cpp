// FormatMessageW: the stand-in's words for the codes that it and the module
// return.
#include "platform/standin/win32_system.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

struct Message {
  std::uint32_t code;
  const char16_t* text;
};

// HRESULTs; a Win32 error stands here in its HRESULT form (0x8007xxxx).
constexpr Message kMessages[] = {
    {0x80004001u, u"Not implemented."},
    {0x80004002u, u"The object does not support the interface asked for."},
    {0x80004003u, u"A pointer is not valid."},
    {0x80004005u, u"Unspecified error."},
    {0x8000000Bu, u"An index is outside the valid range."},
    {0x80010106u, u"The thread's mode cannot be changed after it is set."},
    {0x80040110u, u"The class does not support aggregation."},
    {0x80040154u, u"Class not registered."},
    {0x800401F0u, u"The runtime is not initialized on this thread."},
    {0x80070002u, u"The file was not found."},
    {0x80070003u, u"The path was not found."},
    {0x80070005u, u"Access is denied."},
    {0x80070006u, u"The handle is not valid."},
    {0x8007000Eu, u"Not enough memory to complete the operation."},
    {0x8007001Fu, u"A device or file system reported an error."},
    {0x80070057u, u"The parameter is incorrect."},
    {0x80070070u, u"There is not enough space on the disk."},
    {0x8007007Au, u"The data area passed is too small."},
    {0x8007007Bu, u"The file name, folder name or volume label syntax is incorrect."},
    {0x8007007Eu, u"The module was not found."},
    {0x800700A1u, u"The path is not valid."},
    {0x800700CBu, u"The environment variable was not found."},
    {0x800700CEu, u"The file name or extension is too long."},
    {0x800700EAu, u"More data is available."},
    {0x800703E6u, u"Invalid access to memory."},
    {0x800703F7u, u"The registry is corrupted."},
    {0x800703F8u, u"An I/O operation of the registry failed."},
    {0x800703FAu, u"The registry key is marked for deletion."},
    {0x80070426u, u"The service has not been started."},
    {0x80070490u, u"Element not found."},
    {0x800705AAu, u"Not enough system resources to complete the operation."},
    {0x800705B4u, u"The operation timed out."},
    {0x8007065Eu, u"Data of this type is not supported."},
    {0x800710E0u, u"The request was refused."},
    {0x8007112Bu, u"A reparse point was met where none is allowed."},
};

const char16_t* Find(std::uint32_t code) {
  // As on Windows, a Win32 error alone has the text of its HRESULT.
  if (code != 0 && code <= 0xFFFFu) {
    code |= 0x80070000u;
  }
  for (const Message& message : kMessages) {
    if (message.code == code) {
      return message.text;
    }
  }
  return nullptr;
}

} // namespace

DWORD FormatMessageW(DWORD flags, const void* source, DWORD messageId, DWORD languageId, LPWSTR buffer,
                     DWORD size, va_list* arguments) {
  static_cast<void>(source);
  static_cast<void>(languageId);
  static_cast<void>(arguments);
  if (flags != (FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS) || buffer == nullptr) {
    SetLastError(static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    return 0;
  }
  const char16_t* text = Find(messageId);
  if (text == nullptr) {
    SetLastError(static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
    return 0;
  }
  const std::u16string_view message(text);
  constexpr std::u16string_view kLineBreak = u"\r\n";
  const std::size_t length = message.size() + kLineBreak.size();
  if (length >= size) {
    SetLastError(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    return 0;
  }
  std::memcpy(buffer, message.data(), message.size() * sizeof(WCHAR));
  std::memcpy(buffer + message.size(), kLineBreak.data(), kLineBreak.size() * sizeof(WCHAR));
  buffer[length] = 0;
  return static_cast<DWORD>(length);
}
