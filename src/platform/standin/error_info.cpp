// BSTR and the thread's error object of the native stand-in.
#include "platform/platform.h"
#include "platform/standin/observer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Before the characters, as on Windows: the length in bytes, 4 bytes right
// in front of them (the block keeps 8-byte alignment).
struct BstrHeader {
  std::uint32_t unused;
  std::uint32_t bytes;
};

BstrHeader* HeaderOf(BSTR string) { return reinterpret_cast<BstrHeader*>(string) - 1; }

// One reference, or none. A plain pointer, so that no destructor of a
// thread's ties the library to it: an object that a thread still holds
// when it ends is left behind, where Windows would release it.
thread_local IErrorInfo* threadError = nullptr;

} // namespace

BSTR SysAllocStringLen(const OLECHAR* characters, UINT length) {
  auto* block =
      static_cast<BstrHeader*>(std::malloc(sizeof(BstrHeader) + (std::size_t{length} + 1) * sizeof(OLECHAR)));
  if (block == nullptr) {
    return nullptr;
  }
  block->unused = 0;
  block->bytes = length * static_cast<std::uint32_t>(sizeof(OLECHAR));
  auto* text = reinterpret_cast<OLECHAR*>(block + 1);
  if (characters != nullptr) {
    std::memcpy(text, characters, std::size_t{length} * sizeof(OLECHAR));
  } else {
    std::memset(text, 0, std::size_t{length} * sizeof(OLECHAR));
  }
  text[length] = 0;
  standin::Count(standin::Counter::Strings, +1);
  return text;
}

void SysFreeString(BSTR string) {
  if (string != nullptr) {
    std::free(HeaderOf(string));
    standin::Count(standin::Counter::Strings, -1);
  }
}

UINT SysStringLen(BSTR string) {
  return string == nullptr ? 0 : HeaderOf(string)->bytes / static_cast<UINT>(sizeof(OLECHAR));
}

HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info) {
  if (info == nullptr) {
    return E_INVALIDARG;
  }
  *info = nullptr;
  if (reserved != 0) {
    return E_INVALIDARG;
  }
  *info = threadError;
  threadError = nullptr;
  return *info == nullptr ? S_FALSE : S_OK;
}

HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info) {
  if (reserved != 0) {
    return E_INVALIDARG;
  }
  if (info != nullptr) {
    info->AddRef();
  }
  IErrorInfo* old = threadError;
  threadError = info;
  if (old != nullptr) {
    old->Release();
  }
  return S_OK;
}
