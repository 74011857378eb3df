// PropVariant: one PROPVARIANT, empty at first and cleared on every way out,
// so that a string copied into it is freed also when a step fails.
#pragma once

#include "platform/platform.h"

#include <cstring>

class PropVariant {
public:
  PropVariant() noexcept { std::memset(&value_, 0, sizeof(value_)); }
  ~PropVariant() { static_cast<void>(PropVariantClear(&value_)); }

  PropVariant(const PropVariant&) = delete;
  PropVariant& operator=(const PropVariant&) = delete;
  PropVariant(PropVariant&&) = delete;
  PropVariant& operator=(PropVariant&&) = delete;

  // For an out-parameter: clears what is held first.
  PROPVARIANT* Put() noexcept {
    if (value_.vt != VT_EMPTY) {
      static_cast<void>(PropVariantClear(&value_));
      std::memset(&value_, 0, sizeof(value_));
    }
    return &value_;
  }

  // A VT_CLSID value, as propsys's InitPropVariantFromCLSID makes it
  // (which the module does not link): the GUID from the task allocator,
  // which PropVariantClear frees.
  HRESULT SetClsid(const CLSID& classId) noexcept {
    auto* copy = static_cast<CLSID*>(CoTaskMemAlloc(sizeof(CLSID)));
    if (copy == nullptr) {
      return E_OUTOFMEMORY;
    }
    *copy = classId;
    PROPVARIANT* value = Put();
    value->vt = VT_CLSID;
    value->puuid = copy;
    return S_OK;
  }

  const PROPVARIANT& Get() const noexcept { return value_; }

private:
  PROPVARIANT value_{};
};
