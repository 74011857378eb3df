// UTF-16 and UTF-8, by the strict rules: well-formed text converts, and
// anything else is an error (an unpaired surrogate; overlong forms, encoded
// surrogates, values above U+10FFFF and cut sequences in UTF-8). A caller
// that shows text to a person may ask for U+FFFD in place of each
// ill-formed part instead, and says at the call why. One converter for the
// stand-in and for brevanote-toast; the C++ library only, for any 16-bit
// unit type (char16_t natively, wchar_t on Windows).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace utf {

enum class Invalid {
  Fail,    // the conversion fails
  Replace, // U+FFFD for each ill-formed part (the maximal subparts, as Unicode recommends)
};

namespace detail {

inline void Append(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

template <class Unit> void Append(std::basic_string<Unit>& out, std::uint32_t code) {
  if (code >= 0x10000) {
    code -= 0x10000;
    out += static_cast<Unit>(0xD800 + (code >> 10));
    out += static_cast<Unit>(0xDC00 + (code & 0x3FF));
  } else {
    out += static_cast<Unit>(code);
  }
}

// The bytes a lead byte begins and the range its second byte must lie in;
// 0 following for a byte that begins no sequence.
struct Lead {
  int following;
  unsigned low;
  unsigned high;
};

inline Lead LeadOf(unsigned byte) {
  if (byte >= 0xC2 && byte <= 0xDF) {
    return {1, 0x80, 0xBF};
  }
  if (byte == 0xE0) {
    return {2, 0xA0, 0xBF}; // no overlong forms
  }
  if (byte == 0xED) {
    return {2, 0x80, 0x9F}; // no surrogates
  }
  if (byte >= 0xE1 && byte <= 0xEF) {
    return {2, 0x80, 0xBF};
  }
  if (byte == 0xF0) {
    return {3, 0x90, 0xBF};
  }
  if (byte >= 0xF1 && byte <= 0xF3) {
    return {3, 0x80, 0xBF};
  }
  if (byte == 0xF4) {
    return {3, 0x80, 0x8F}; // nothing above U+10FFFF
  }
  return {0, 0, 0};
}

} // namespace detail

// UTF-16 to UTF-8; false at an unpaired surrogate unless `invalid` says
// Replace. `out` holds what was converted up to the error.
template <class Unit>
bool ToUtf8(const Unit* text, std::size_t length, std::string& out, Invalid invalid = Invalid::Fail) {
  out.clear();
  for (std::size_t i = 0; i < length; ++i) {
    std::uint32_t code = static_cast<std::uint16_t>(text[i]);
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < length) {
      const std::uint32_t low = static_cast<std::uint16_t>(text[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    if (code >= 0xD800 && code <= 0xDFFF) {
      if (invalid == Invalid::Fail) {
        return false;
      }
      code = 0xFFFD;
    }
    detail::Append(out, code);
  }
  return true;
}

// UTF-8 to UTF-16; false for text that is not well-formed UTF-8 unless
// `invalid` says Replace. `out` holds what was converted up to the error.
template <class Unit>
bool FromUtf8(std::string_view text, std::basic_string<Unit>& out, Invalid invalid = Invalid::Fail) {
  out.clear();
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      out += static_cast<Unit>(byte);
      ++at;
      continue;
    }
    const detail::Lead lead = detail::LeadOf(byte);
    std::uint32_t code = byte & (0x3Fu >> lead.following);
    std::size_t taken = 1;
    bool wellFormed = lead.following > 0;
    for (int next = 0; wellFormed && next < lead.following; ++next) {
      const unsigned low = next == 0 ? lead.low : 0x80;
      const unsigned high = next == 0 ? lead.high : 0xBF;
      const auto unit = at + taken < text.size() ? static_cast<unsigned char>(text[at + taken]) : 0u;
      wellFormed = at + taken < text.size() && unit >= low && unit <= high;
      if (wellFormed) {
        code = (code << 6) | (unit & 0x3Fu);
        ++taken;
      }
    }
    if (!wellFormed) {
      if (invalid == Invalid::Fail) {
        return false;
      }
      out += static_cast<Unit>(0xFFFD);
    } else {
      detail::Append(out, code);
    }
    at += taken;
  }
  return true;
}

} // namespace utf
