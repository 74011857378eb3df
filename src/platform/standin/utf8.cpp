#include "platform/standin/utf8.h"

#include "text/utf.h"

namespace standin {

std::string Narrow(const WCHAR* text, std::size_t length) {
  std::string out;
  static_cast<void>(utf::ToUtf8(text, length, out, utf::Invalid::Replace));
  return out;
}

std::string Narrow(const WideString& text) { return Narrow(text.data(), text.size()); }

std::string Narrow(HSTRING text) {
  UINT32 length = 0;
  const WCHAR* buffer = WindowsGetStringRawBuffer(text, &length);
  return Narrow(buffer, length);
}

std::string NarrowEveryUnit(const WideString& text) {
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    std::uint32_t code = text[at];
    const bool paired = code >= 0xD800 && code < 0xDC00 && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
                        text[at + 1] < 0xE000;
    if (paired) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[++at] - 0xDC00);
    }
    // An unpaired surrogate too: three bytes that no UTF-8 text holds.
    utf::detail::Append(out, code);
  }
  return out;
}

WideString Widen(std::string_view text) {
  WideString out;
  static_cast<void>(utf::FromUtf8(text, out, utf::Invalid::Replace));
  return out;
}

} // namespace standin
