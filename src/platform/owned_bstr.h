// OwnedBstr: a BSTR that the platform handed out and the module must free,
// as an out-parameter fills it.
#pragma once

#include "platform/platform.h"

class OwnedBstr {
public:
  OwnedBstr() noexcept = default;
  ~OwnedBstr() { Reset(); }

  OwnedBstr(const OwnedBstr&) = delete;
  OwnedBstr& operator=(const OwnedBstr&) = delete;
  OwnedBstr(OwnedBstr&&) = delete;
  OwnedBstr& operator=(OwnedBstr&&) = delete;

  // For an out-parameter: frees what is held first.
  BSTR* Put() noexcept {
    Reset();
    return &string_;
  }

  // A copy of the characters; empty for the null string.
  WideString Text() const {
    return string_ == nullptr ? WideString() : WideString(string_, SysStringLen(string_));
  }

private:
  void Reset() noexcept {
    if (string_ != nullptr) {
      SysFreeString(string_);
      string_ = nullptr;
    }
  }

  BSTR string_ = nullptr;
};
