// CoRegisterClassObject, CoRevokeClassObject and the task allocator.
#include "platform/standin/class_objects.h"

#include "platform/standin/apartment.h"
#include "platform/standin/observer.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace standin {
namespace {

struct Registration {
  DWORD cookie;
  CLSID classId;
  IUnknown* classObject; // one reference, the table's
};

struct ClassTable {
  std::mutex mutex;
  std::vector<Registration> registrations;
  DWORD lastCookie = 0;
};

ClassTable& TheClassTable() {
  // Never destroyed: a host may revoke from a static destructor.
  static auto* table = new ClassTable();
  return *table;
}

} // namespace

IUnknown* RegisteredClassObject(REFCLSID classId) noexcept {
  ClassTable& table = TheClassTable();
  const std::lock_guard<std::mutex> hold(table.mutex);
  for (auto at = table.registrations.rbegin(); at != table.registrations.rend(); ++at) {
    if (at->classId == classId) {
      at->classObject->AddRef();
      return at->classObject;
    }
  }
  return nullptr;
}

std::size_t RegisteredClassObjectCount() noexcept {
  ClassTable& table = TheClassTable();
  const std::lock_guard<std::mutex> hold(table.mutex);
  return table.registrations.size();
}

} // namespace standin

HRESULT CoRegisterClassObject(REFCLSID classId, LPUNKNOWN classObject, DWORD context, DWORD flags,
                              LPDWORD cookie) {
  if (cookie == nullptr || classObject == nullptr) {
    return E_INVALIDARG;
  }
  *cookie = 0;
  if (const HRESULT injected = standin::EnterCall("CoRegisterClassObject"); FAILED(injected)) {
    return injected;
  }
  if (!standin::ThreadHasRuntime()) {
    return CO_E_NOTINITIALIZED;
  }
  standin::RecordArguments("CoRegisterClassObject", [&] {
    return "context " + std::to_string(context) + " flags " + std::to_string(flags);
  });
  standin::ClassTable& table = standin::TheClassTable();
  const std::lock_guard<std::mutex> hold(table.mutex);
  try {
    table.registrations.push_back({table.lastCookie + 1, classId, classObject});
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  classObject->AddRef();
  *cookie = ++table.lastCookie;
  return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie) {
  if (const HRESULT injected = standin::EnterCall("CoRevokeClassObject"); FAILED(injected)) {
    return injected;
  }
  IUnknown* released = nullptr;
  {
    standin::ClassTable& table = standin::TheClassTable();
    const std::lock_guard<std::mutex> hold(table.mutex);
    for (auto at = table.registrations.begin(); at != table.registrations.end(); ++at) {
      if (at->cookie == cookie) {
        released = at->classObject;
        table.registrations.erase(at);
        break;
      }
    }
  }
  if (released == nullptr) {
    return E_INVALIDARG;
  }
  // Outside the table's lock: the last release runs the object's own code.
  released->Release();
  return S_OK;
}

void* CoTaskMemAlloc(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block != nullptr) {
    standin::Count(standin::Counter::Objects, +1);
  }
  return block;
}

void CoTaskMemFree(void* block) {
  if (block != nullptr) {
    standin::Count(standin::Counter::Objects, -1);
    std::free(block);
  }
}
