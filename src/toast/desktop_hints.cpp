#include "toast/desktop_hints.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

constexpr std::size_t kMaxNameLength = 64;
constexpr std::size_t kMaxStringLength = 4096;
// Longer than any number of the types, in any spelling strtod reads.
constexpr std::size_t kMaxNumberLength = 64;

std::size_t LengthOf(PCWSTR text) noexcept { return std::char_traits<WCHAR>::length(text); }

bool SameText(PCWSTR left, PCWSTR right) noexcept {
  return std::char_traits<WCHAR>::compare(left, right, LengthOf(left) + 1) == 0;
}

bool IsValidName(PCWSTR name) noexcept {
  if (name == nullptr) {
    return false;
  }
  const std::size_t length = LengthOf(name);
  if (length == 0 || length > kMaxNameLength) {
    return false;
  }
  for (std::size_t index = 0; index < length; ++index) {
    const auto unit = static_cast<std::uint32_t>(name[index]);
    if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F)) {
      return false;
    }
  }
  return true;
}

// The value's text as ASCII, for std::from_chars; false for one that is
// too long or holds anything else, which is no number either way.
bool AsciiOf(PCWSTR value, char (&ascii)[kMaxNumberLength + 1], std::size_t& length) noexcept {
  length = LengthOf(value);
  if (length == 0 || length > kMaxNumberLength) {
    return false;
  }
  for (std::size_t index = 0; index < length; ++index) {
    if (value[index] <= 0x20 || value[index] >= 0x7F) {
      return false;
    }
    ascii[index] = static_cast<char>(value[index]);
  }
  ascii[length] = 0;
  return true;
}

template <typename Number> bool ReadWhole(const char* text, std::size_t length, Number& number) noexcept {
  const auto [end, error] = std::from_chars(text, text + length, number);
  return error == std::errc() && end == text + length;
}

// An integer of `Number`'s range into `integer` (an unsigned 64-bit one as
// its bits).
template <typename Number> bool ReadInteger(const char* text, std::size_t length, INT64& integer) noexcept {
  Number number{};
  if (!ReadWhole(text, length, number)) {
    return false;
  }
  integer = static_cast<INT64>(number);
  return true;
}

// The hint's value read into `read`; false when it is not of its type.
bool ReadValue(const BrevanoteDesktopHint& hint, DesktopHint& read) noexcept {
  if (hint.value == nullptr) {
    return false;
  }
  read.type = static_cast<DesktopHintType>(hint.type);
  if (hint.type == BrevanoteHintString) {
    read.text = hint.value;
    return LengthOf(hint.value) <= kMaxStringLength;
  }
  char text[kMaxNumberLength + 1];
  std::size_t length = 0;
  if (!AsciiOf(hint.value, text, length)) {
    return false;
  }
  switch (hint.type) {
  case BrevanoteHintBoolean: {
    const std::string_view word(text, length);
    read.integer = word == "true" || word == "1" ? 1 : 0;
    return word == "true" || word == "false" || word == "1" || word == "0";
  }
  case BrevanoteHintDouble: {
    double real = 0;
    if (!ReadWhole(text, length, real) || !std::isfinite(real)) {
      return false;
    }
    read.real = real;
    return true;
  }
  case BrevanoteHintByte:
    return ReadInteger<std::uint8_t>(text, length, read.integer);
  case BrevanoteHintInt16:
    return ReadInteger<std::int16_t>(text, length, read.integer);
  case BrevanoteHintUInt16:
    return ReadInteger<std::uint16_t>(text, length, read.integer);
  case BrevanoteHintInt32:
    return ReadInteger<std::int32_t>(text, length, read.integer);
  case BrevanoteHintUInt32:
    return ReadInteger<std::uint32_t>(text, length, read.integer);
  case BrevanoteHintInt64:
    return ReadInteger<std::int64_t>(text, length, read.integer);
  case BrevanoteHintUInt64:
    return ReadInteger<std::uint64_t>(text, length, read.integer);
  default:
    return false; // an unknown type
  }
}

} // namespace

HRESULT CheckDesktopHints(const BrevanoteToast& toast) noexcept {
  if (toast.desktopHintCount > BREVANOTE_MAX_DESKTOP_HINTS ||
      (toast.desktopHintCount > 0 && toast.desktopHints == nullptr)) {
    return E_INVALIDARG;
  }
  for (uint32_t index = 0; index < toast.desktopHintCount; ++index) {
    const BrevanoteDesktopHint& hint = toast.desktopHints[index];
    DesktopHint read;
    if (!IsValidName(hint.name) || !ReadValue(hint, read)) {
      return E_INVALIDARG;
    }
    // Each name once: the call is a dictionary.
    for (uint32_t earlier = 0; earlier < index; ++earlier) {
      if (SameText(toast.desktopHints[earlier].name, hint.name)) {
        return E_INVALIDARG;
      }
    }
  }
  return S_OK;
}

std::vector<DesktopHint> ReadDesktopHints(const BrevanoteToast& toast) {
  std::vector<DesktopHint> hints(toast.desktopHintCount);
  for (uint32_t index = 0; index < toast.desktopHintCount; ++index) {
    hints[index].name = toast.desktopHints[index].name;
    static_cast<void>(ReadValue(toast.desktopHints[index], hints[index]));
  }
  return hints;
}
