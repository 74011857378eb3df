#include "platform/string_reference.h"

#include "platform/toast_exception.h"

#include <string>

StringReference::StringReference(PCWSTR text, std::size_t length) {
  RaiseIfFailed(WindowsCreateStringReference(text, static_cast<UINT32>(length), &header_, &string_));
}

StringReference::~StringReference() {
  // Deleting a reference cannot fail in a way the module could act on.
  static_cast<void>(WindowsDeleteString(string_));
}

StringReference StringReference::Of(PCWSTR text) { return {text, std::char_traits<WCHAR>::length(text)}; }
