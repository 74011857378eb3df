// OwnedString: a platform string handle that the platform handed out and
// the module must delete, as an out-parameter fills it.
#pragma once

#include "platform/platform.h"

class OwnedString {
public:
  OwnedString() noexcept = default;
  ~OwnedString() { Reset(); }

  OwnedString(const OwnedString&) = delete;
  OwnedString& operator=(const OwnedString&) = delete;
  OwnedString(OwnedString&&) = delete;
  OwnedString& operator=(OwnedString&&) = delete;

  // For an out-parameter: deletes what is held first.
  HSTRING* Put() noexcept {
    Reset();
    return &string_;
  }

  // A copy of the characters; empty for the null handle.
  WideString Text() const {
    UINT32 length = 0;
    PCWSTR buffer = WindowsGetStringRawBuffer(string_, &length);
    return buffer == nullptr ? WideString() : WideString(buffer, length);
  }

private:
  void Reset() noexcept {
    if (string_ != nullptr) {
      static_cast<void>(WindowsDeleteString(string_));
      string_ = nullptr;
    }
  }

  HSTRING string_ = nullptr;
};
