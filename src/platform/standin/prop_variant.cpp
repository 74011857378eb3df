// InitPropVariantFromString and PropVariantClear (which frees a string or
// a VT_CLSID's GUID). The string copy counts
// among the live stand-in objects until it is cleared, so a value that is
// never cleared fails the test that left it.
#include "platform/standin/observer.h"

#include <cstring>
#include <new>
#include <string>

HRESULT InitPropVariantFromString(PCWSTR text, PROPVARIANT* value) {
  if (value == nullptr) {
    return E_INVALIDARG;
  }
  // Left all zero (empty) on failure.
  std::memset(value, 0, sizeof(*value));
  if (const HRESULT injected = standin::EnterCall("InitPropVariantFromString"); FAILED(injected)) {
    return injected;
  }
  if (text == nullptr) {
    return E_INVALIDARG;
  }
  const std::size_t length = std::char_traits<WCHAR>::length(text);
  auto* copy = new (std::nothrow) WCHAR[length + 1];
  if (copy == nullptr) {
    return E_OUTOFMEMORY;
  }
  std::char_traits<WCHAR>::copy(copy, text, length + 1);
  value->vt = VT_LPWSTR;
  value->pwszVal = copy;
  standin::Count(standin::Counter::Objects, +1);
  return S_OK;
}

HRESULT PropVariantClear(PROPVARIANT* value) {
  static_cast<void>(standin::EnterCall("PropVariantClear")); // logged, never failed
  if (value == nullptr) {
    return S_OK;
  }
  if (value->vt == VT_LPWSTR && value->pwszVal != nullptr) {
    delete[] value->pwszVal;
    standin::Count(standin::Counter::Objects, -1);
  }
  // The GUID of a VT_CLSID value comes from the task allocator.
  if (value->vt == VT_CLSID) {
    CoTaskMemFree(value->puuid);
  }
  std::memset(value, 0, sizeof(*value));
  return S_OK;
}
