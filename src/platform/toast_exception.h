// ToastException: the module's one exception type. It carries the failing
// HRESULT, always negative, and never leaves the module.
#pragma once

#include "platform/platform.h"

class ToastException {
public:
  explicit ToastException(HRESULT hr) noexcept : hr_(hr) {}
  HRESULT Result() const noexcept { return hr_; }

private:
  HRESULT hr_;
};

// The one rule that turns a platform result into the exception.
inline void RaiseIfFailed(HRESULT hr) {
  if (hr < 0) {
    throw ToastException(hr);
  }
}
