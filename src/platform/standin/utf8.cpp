#include "platform/standin/utf8.h"

#include "text/utf.h"

namespace standin {

std::string Narrow(const WCHAR* text, std::size_t length) {
  std::string out;
  static_cast<void>(utf::ToUtf8(text, length, out, utf::Invalid::Replace));
  return out;
}

WideString Widen(std::string_view text) {
  WideString out;
  static_cast<void>(utf::FromUtf8(text, out, utf::Invalid::Replace));
  return out;
}

} // namespace standin
