// The native stand-in for Windows Runtime initialization, string references
// and activation.
#include "platform/standin/apartment.h"
#include "platform/standin/notifications/activation_table.h"
#include "platform/standin/observer.h"
#include "platform/standin/win32_api.h"

#include <cstdlib>
#include <cstring>

namespace {

// Per thread, as Windows keeps it.
struct Apartment {
  unsigned initializations = 0;
  RO_INIT_TYPE type = RO_INIT_SINGLETHREADED;
};
thread_local Apartment apartment;

// What the stand-in keeps inside an HSTRING_HEADER.
struct StringHeader {
  std::uint32_t magic;
  std::uint32_t length;
  PCWSTR buffer;
  std::uint64_t reserved;
};
static_assert(sizeof(StringHeader) <= sizeof(HSTRING_HEADER));
constexpr std::uint32_t kStringMagic = 0x52545348;      // "HSTR"
constexpr std::uint32_t kOwnedStringMagic = 0x4E574F48; // "HOWN"

} // namespace

namespace standin {
bool ThreadHasRuntime() { return apartment.initializations > 0; }
} // namespace standin

HRESULT RoInitialize(RO_INIT_TYPE initType) {
  if (const HRESULT injected = standin::EnterCall("RoInitialize"); FAILED(injected)) {
    return injected;
  }
  if (apartment.initializations > 0) {
    if (apartment.type != initType) {
      return RPC_E_CHANGED_MODE;
    }
    ++apartment.initializations;
    return S_FALSE;
  }
  apartment.type = initType;
  apartment.initializations = 1;
  return S_OK;
}

void RoUninitialize() {
  static_cast<void>(standin::EnterCall("RoUninitialize"));
  if (apartment.initializations > 0) {
    --apartment.initializations;
  }
}

HRESULT RoGetActivationFactory(HSTRING activatableClassId, REFIID iid, void** factory) {
  if (factory == nullptr) {
    return E_POINTER;
  }
  *factory = nullptr;
  if (const HRESULT injected = standin::EnterCall("RoGetActivationFactory"); FAILED(injected)) {
    return injected;
  }
  if (!standin::ThreadHasRuntime()) {
    return CO_E_NOTINITIALIZED;
  }
  UINT32 length = 0;
  PCWSTR name = WindowsGetStringRawBuffer(activatableClassId, &length);
  return standin::GetActivationFactory(WideString(name, length), iid, factory);
}

HRESULT RoActivateInstance(HSTRING activatableClassId, IInspectable** instance) {
  if (instance == nullptr) {
    return E_POINTER;
  }
  *instance = nullptr;
  if (const HRESULT injected = standin::EnterCall("RoActivateInstance"); FAILED(injected)) {
    return injected;
  }
  if (!standin::ThreadHasRuntime()) {
    return CO_E_NOTINITIALIZED;
  }
  UINT32 length = 0;
  PCWSTR name = WindowsGetStringRawBuffer(activatableClassId, &length);
  IActivationFactory* factory = nullptr;
  const HRESULT found = standin::GetActivationFactory(WideString(name, length), IID_IActivationFactory,
                                                      reinterpret_cast<void**>(&factory));
  if (FAILED(found)) {
    return found;
  }
  const HRESULT made = factory->ActivateInstance(instance);
  factory->Release();
  return made;
}

HRESULT WindowsCreateStringReference(PCWSTR sourceString, UINT32 length, HSTRING_HEADER* header,
                                     HSTRING* string) {
  if (string == nullptr || header == nullptr) {
    return E_INVALIDARG;
  }
  *string = nullptr;
  if (const HRESULT injected = standin::EnterCall("WindowsCreateStringReference"); FAILED(injected)) {
    return injected;
  }
  if (sourceString == nullptr && length != 0) {
    return E_POINTER;
  }
  // The platform insists on the terminator right after the length.
  if (sourceString != nullptr && sourceString[length] != 0) {
    return E_INVALIDARG;
  }
  if (length == 0) {
    return S_OK; // the empty string is the null handle
  }
  StringHeader inside{kStringMagic, length, sourceString, 0};
  std::memcpy(header, &inside, sizeof(inside));
  *string = reinterpret_cast<HSTRING>(header);
  standin::Count(standin::Counter::Strings, +1);
  return S_OK;
}

HRESULT WindowsCreateString(PCWSTR sourceString, UINT32 length, HSTRING* string) {
  if (string == nullptr) {
    return E_INVALIDARG;
  }
  *string = nullptr;
  if (sourceString == nullptr && length != 0) {
    return E_POINTER;
  }
  if (length == 0) {
    return S_OK; // the empty string is the null handle
  }
  // One block: the header, then the characters and a terminator.
  auto* block = static_cast<StringHeader*>(std::malloc(sizeof(StringHeader) + (length + 1) * sizeof(WCHAR)));
  if (block == nullptr) {
    return E_OUTOFMEMORY;
  }
  auto* characters = reinterpret_cast<WCHAR*>(block + 1);
  std::memcpy(characters, sourceString, length * sizeof(WCHAR));
  characters[length] = 0;
  *block = StringHeader{kOwnedStringMagic, length, characters, 0};
  *string = reinterpret_cast<HSTRING>(block);
  standin::Count(standin::Counter::Strings, +1);
  return S_OK;
}

HRESULT WindowsDeleteString(HSTRING string) {
  if (string == nullptr) {
    return S_OK;
  }
  auto* inside = reinterpret_cast<StringHeader*>(string);
  if (inside->magic == kStringMagic) {
    inside->magic = 0;
    standin::Count(standin::Counter::Strings, -1);
  } else if (inside->magic == kOwnedStringMagic) {
    inside->magic = 0;
    std::free(inside);
    standin::Count(standin::Counter::Strings, -1);
  }
  return S_OK;
}

PCWSTR WindowsGetStringRawBuffer(HSTRING string, UINT32* length) {
  static constexpr WCHAR empty[] = {0};
  if (string == nullptr) {
    if (length != nullptr) {
      *length = 0;
    }
    return empty;
  }
  const auto* inside = reinterpret_cast<const StringHeader*>(string);
  if (length != nullptr) {
    *length = inside->length;
  }
  return inside->buffer;
}

HRESULT StringCchCatW(LPWSTR destination, std::size_t capacity, PCWSTR source) {
  if (destination == nullptr || capacity == 0) {
    return E_INVALIDARG;
  }
  std::size_t used = 0;
  while (used < capacity && destination[used] != 0) {
    ++used;
  }
  if (used == capacity) {
    return E_INVALIDARG;
  }
  // Copies what fits and always terminates; too long a source is an
  // insufficient buffer, as strsafe.h reports it.
  std::size_t copied = 0;
  while (source[copied] != 0) {
    if (used + copied + 1 >= capacity) {
      destination[capacity - 1] = 0;
      return STRSAFE_E_INSUFFICIENT_BUFFER;
    }
    destination[used + copied] = source[copied];
    ++copied;
  }
  destination[used + copied] = 0;
  return S_OK;
}

namespace standin {
std::thread StartPlatformThread(std::function<void()> work) {
  return std::thread([work = std::move(work)] {
    static_cast<void>(RoInitialize(RO_INIT_MULTITHREADED));
    work();
    RoUninitialize();
  });
}
} // namespace standin
