#include "platform/error_messages.h"

#include <cstdint>

namespace {

struct Message {
  std::uint32_t code;
  const WCHAR* text;
};

// HRESULTs; a Win32 error stands here in its HRESULT form (0x8007xxxx).
constexpr Message kMessages[] = {
    {0x80004001u, WIDE("Not implemented.")},
    {0x80004002u, WIDE("The object does not support the interface asked for.")},
    {0x80004003u, WIDE("A pointer is not valid.")},
    {0x80004005u, WIDE("Unspecified error.")},
    {0x8000000Bu, WIDE("An index is outside the valid range.")},
    {0x80010106u, WIDE("The thread's mode cannot be changed after it is set.")},
    {0x80040110u, WIDE("The class does not support aggregation.")},
    {0x80040154u, WIDE("Class not registered.")},
    {0x800401F0u, WIDE("The runtime is not initialized on this thread.")},
    {0x80070002u, WIDE("The file was not found.")},
    {0x80070003u, WIDE("The path was not found.")},
    {0x80070005u, WIDE("Access is denied.")},
    {0x80070006u, WIDE("The handle is not valid.")},
    {0x8007000Eu, WIDE("Not enough memory to complete the operation.")},
    {0x8007001Fu, WIDE("A device or file system reported an error.")},
    {0x80070057u, WIDE("The parameter is incorrect.")},
    {0x80070070u, WIDE("There is not enough space on the disk.")},
    {0x8007007Au, WIDE("The data area passed is too small.")},
    {0x8007007Bu, WIDE("The file name, folder name or volume label syntax is incorrect.")},
    {0x8007007Eu, WIDE("The module was not found.")},
    {0x800700A1u, WIDE("The path is not valid.")},
    {0x800700CBu, WIDE("The environment variable was not found.")},
    {0x800700CEu, WIDE("The file name or extension is too long.")},
    {0x800700EAu, WIDE("More data is available.")},
    {0x800703E6u, WIDE("Invalid access to memory.")},
    {0x800703F7u, WIDE("The registry is corrupted.")},
    {0x800703F8u, WIDE("An I/O operation of the registry failed.")},
    {0x800703FAu, WIDE("The registry key is marked for deletion.")},
    {0x80070426u, WIDE("The service has not been started.")},
    {0x80070490u, WIDE("Element not found.")},
    {0x800705AAu, WIDE("Not enough system resources to complete the operation.")},
    {0x800705B4u, WIDE("The operation timed out.")},
    {0x8007065Eu, WIDE("Data of this type is not supported.")},
    {0x800710E0u, WIDE("The request was refused.")},
    {0x8007112Bu, WIDE("A reparse point was met where none is allowed.")},
};

const WCHAR* Find(std::uint32_t code) noexcept {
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

const WCHAR* KnownErrorMessage(DWORD code) noexcept { return Find(code); }
