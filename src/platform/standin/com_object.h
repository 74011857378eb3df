// Base of the stand-in's COM objects: one atomic reference count, counted
// among the live stand-in objects, and QueryInterface over the listed
// interfaces. Calls from the module are logged and can be made to fail.
#pragma once

#include "platform/iid_of.h"
#include "platform/platform.h"
#include "platform/standin/observer.h"

#include <atomic>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

namespace standin {

template <class... Interfaces> class ComObject : public Interfaces... {
public:
  ComObject() noexcept { Count(Counter::Objects, +1); }

  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;
  ComObject(ComObject&&) = delete;
  ComObject& operator=(ComObject&&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) noexcept override {
    if (object == nullptr) {
      return E_POINTER;
    }
    *object = nullptr;
    if (const HRESULT injected = EnterCall("QueryInterface"); FAILED(injected)) {
      return injected;
    }
    return QueryAmong(riid, object);
  }

  ULONG STDMETHODCALLTYPE AddRef() noexcept override {
    return references_.fetch_add(1, std::memory_order_relaxed) + 1;
  }

  ULONG STDMETHODCALLTYPE Release() noexcept override {
    const ULONG remaining = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining == 0) {
      delete this;
    }
    return remaining;
  }

  // The stand-in's own queries are neither logged nor faulted.
  HRESULT QueryAmong(REFIID riid, void** object) noexcept {
    void* found = nullptr;
    using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;
    if (riid == IID_IUnknown || riid == IID_IInspectable) {
      found = static_cast<First*>(this);
      // Only objects whose interfaces derive from IInspectable are one.
      if (riid == IID_IInspectable && !std::is_base_of_v<IInspectable, First>) {
        found = nullptr;
      }
    } else {
      ((found == nullptr && riid == IidOf<Interfaces>() ? (found = static_cast<Interfaces*>(this)) : nullptr),
       ...);
    }
    if (found == nullptr) {
      return E_NOINTERFACE;
    }
    AddRef();
    *object = found;
    return S_OK;
  }

protected:
  virtual ~ComObject() { Count(Counter::Objects, -1); }

private:
  std::atomic<ULONG> references_{1};
};

// The same for Windows Runtime objects, whose interfaces carry the three
// IInspectable methods; the module calls none of them.
template <class... Interfaces> class InspectableObject : public ComObject<Interfaces...> {
public:
  HRESULT STDMETHODCALLTYPE GetIids(ULONG* /*count*/, IID** /*iids*/) noexcept override {
    return UnexpectedCall("IInspectable::GetIids");
  }
  HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HSTRING* /*className*/) noexcept override {
    return UnexpectedCall("IInspectable::GetRuntimeClassName");
  }
  HRESULT STDMETHODCALLTYPE GetTrustLevel(TrustLevel* /*level*/) noexcept override {
    return UnexpectedCall("IInspectable::GetTrustLevel");
  }
};

// A new object with its first reference, typed as the object itself.
template <class Object, class... Arguments> Object* MakeObject(Arguments&&... arguments) {
  return new Object(std::forward<Arguments>(arguments)...);
}

// The factory of a class that RoActivateInstance makes with its default
// constructor: each ActivateInstance (the call named `operation`) is a new
// Object, handed out as its Default interface.
template <class Object, class Default>
class DefaultActivationFactory final : public InspectableObject<IActivationFactory> {
public:
  explicit DefaultActivationFactory(const char* operation) noexcept : operation_(operation) {}

  HRESULT STDMETHODCALLTYPE ActivateInstance(IInspectable** instance) noexcept override {
    if (instance == nullptr) {
      return E_POINTER;
    }
    *instance = nullptr;
    if (const HRESULT injected = EnterCall(operation_); FAILED(injected)) {
      return injected;
    }
    try {
      *instance = static_cast<Default*>(MakeObject<Object>());
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

private:
  ~DefaultActivationFactory() override = default;

  const char* operation_;
};

// That factory as the interface asked for.
template <class Object, class Default>
HRESULT QueryDefaultActivationFactory(const char* operation, REFIID iid, void** factory) noexcept {
  try {
    auto* made = MakeObject<DefaultActivationFactory<Object, Default>>(operation);
    const HRESULT result = made->QueryAmong(iid, factory);
    made->Release();
    return result;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

} // namespace standin
