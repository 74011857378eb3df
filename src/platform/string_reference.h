// StringReference: a platform string handle over a zero-terminated UTF-16
// string that outlives it; nothing is copied.
#pragma once

#include "platform/platform.h"

#include <cstddef>

// Whether an optional string of the host's holds characters: neither null
// nor empty.
inline bool HasText(PCWSTR text) noexcept { return text != nullptr && text[0] != 0; }

class StringReference {
public:
  // A literal: its length is known at compile time.
  template <std::size_t Size>
  explicit StringReference(const WCHAR (&literal)[Size]) : StringReference(literal, Size - 1) {}

  // The characters before the terminator.
  static StringReference Of(PCWSTR text);

  StringReference(PCWSTR text, std::size_t length);
  ~StringReference();

  StringReference(const StringReference&) = delete;
  StringReference& operator=(const StringReference&) = delete;
  StringReference(StringReference&&) = delete;
  StringReference& operator=(StringReference&&) = delete;

  HSTRING Get() const noexcept { return string_; }

private:
  HSTRING_HEADER header_{};
  HSTRING string_ = nullptr;
};
