#include "manager/activator_clsid.h"

#include <cstdint>

namespace {

constexpr std::size_t kLength = 38;

int HexValue(WCHAR unit) noexcept {
  if (unit >= WIDE('0') && unit <= WIDE('9')) {
    return unit - WIDE('0');
  }
  if (unit >= WIDE('a') && unit <= WIDE('f')) {
    return unit - WIDE('a') + 10;
  }
  if (unit >= WIDE('A') && unit <= WIDE('F')) {
    return unit - WIDE('A') + 10;
  }
  return -1;
}

bool IsDashAt(std::size_t at) noexcept { return at == 9 || at == 14 || at == 19 || at == 24; }

} // namespace

bool ParseActivatorClsid(PCWSTR text, ActivatorClsid* parsed) noexcept {
  if (text == nullptr || text[0] != WIDE('{')) {
    return false;
  }
  // The 32 digits in the order they are written.
  std::uint8_t digits[32] = {};
  std::size_t count = 0;
  for (std::size_t at = 1; at < kLength - 1; ++at) {
    if (text[at] == 0) {
      return false;
    }
    if (IsDashAt(at)) {
      if (text[at] != WIDE('-')) {
        return false;
      }
      continue;
    }
    const int value = HexValue(text[at]);
    if (value < 0) {
      return false;
    }
    digits[count++] = static_cast<std::uint8_t>(value);
  }
  if (text[kLength - 1] != WIDE('}') || text[kLength] != 0) {
    return false;
  }
  const auto field = [&digits](std::size_t first, std::size_t length) {
    std::uint32_t value = 0;
    for (std::size_t at = first; at < first + length; ++at) {
      value = (value << 4) | digits[at];
    }
    return value;
  };
  ActivatorClsid result;
  result.value.Data1 = field(0, 8);
  result.value.Data2 = static_cast<std::uint16_t>(field(8, 4));
  result.value.Data3 = static_cast<std::uint16_t>(field(12, 4));
  for (std::size_t octet = 0; octet < 8; ++octet) {
    result.value.Data4[octet] = static_cast<std::uint8_t>(field(16 + 2 * octet, 2));
  }
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::size_t next = 0;
  for (std::size_t at = 0; at < kLength; ++at) {
    if (at == 0 || at == kLength - 1 || IsDashAt(at)) {
      result.text[at] = text[at];
    } else {
      result.text[at] = static_cast<WCHAR>(kDigits[digits[next++]]);
    }
  }
  *parsed = result;
  return true;
}
