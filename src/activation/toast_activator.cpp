#include "activation/toast_activator.h"

#include "manager/activator_factory.h"
#include "manager/toast_manager.h"

#include <new>

using toast_activation::INotificationActivationCallback;
using toast_activation::NOTIFICATION_USER_INPUT_DATA;

namespace {

ULONG AddReference(std::atomic<LONG>& references) noexcept {
  return static_cast<ULONG>(references.fetch_add(1, std::memory_order_relaxed) + 1);
}

// The count left; the caller deletes itself at 0.
LONG DropReference(std::atomic<LONG>& references) noexcept {
  return references.fetch_sub(1, std::memory_order_acq_rel) - 1;
}

template <class Interface> HRESULT Answer(Interface* self, REFIID riid, void** object) noexcept {
  if (object == nullptr) {
    return E_POINTER;
  }
  if (riid == IID_IUnknown || riid == IidOf<Interface>()) {
    self->AddRef();
    *object = self;
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

WideString TextOrEmpty(LPCWSTR text) { return text != nullptr ? WideString(text) : WideString(); }

} // namespace

HRESULT STDMETHODCALLTYPE ToastActivator::QueryInterface(REFIID riid, void** object) noexcept {
  return Answer<INotificationActivationCallback>(this, riid, object);
}
ULONG STDMETHODCALLTYPE ToastActivator::AddRef() noexcept { return AddReference(references_); }
ULONG STDMETHODCALLTYPE ToastActivator::Release() noexcept {
  const LONG remaining = DropReference(references_);
  if (remaining == 0) {
    delete this;
  }
  return static_cast<ULONG>(remaining);
}

HRESULT STDMETHODCALLTYPE ToastActivator::Activate(LPCWSTR /*appUserModelId*/, LPCWSTR invokedArgs,
                                                   const NOTIFICATION_USER_INPUT_DATA* data,
                                                   ULONG count) noexcept {
  // Copied before the module's lock is taken: the caller's strings are
  // read once, and no allocation waits for the lock.
  ToastEventDetails details;
  try {
    details.arguments = TextOrEmpty(invokedArgs);
    if (data != nullptr) {
      details.inputs.reserve(count);
      for (ULONG at = 0; at < count; ++at) {
        details.inputs.push_back(ToastInputValue{TextOrEmpty(data[at].Key), TextOrEmpty(data[at].Value)});
      }
    }
  } catch (const std::bad_alloc&) {
    // Refused rather than half told: the system may offer it again.
    return E_OUTOFMEMORY;
  }
  return TheToastManager().DeliverActivation(std::move(details));
}

HRESULT STDMETHODCALLTYPE ToastActivatorFactory::QueryInterface(REFIID riid, void** object) noexcept {
  return Answer<IClassFactory>(this, riid, object);
}
ULONG STDMETHODCALLTYPE ToastActivatorFactory::AddRef() noexcept { return AddReference(references_); }
ULONG STDMETHODCALLTYPE ToastActivatorFactory::Release() noexcept {
  const LONG remaining = DropReference(references_);
  if (remaining == 0) {
    delete this;
  }
  return static_cast<ULONG>(remaining);
}

HRESULT STDMETHODCALLTYPE ToastActivatorFactory::CreateInstance(IUnknown* outer, REFIID riid,
                                                                void** object) noexcept {
  if (object == nullptr) {
    return E_POINTER;
  }
  *object = nullptr;
  if (outer != nullptr) {
    return CLASS_E_NOAGGREGATION;
  }
  auto* activator = new (std::nothrow) ToastActivator();
  if (activator == nullptr) {
    return E_OUTOFMEMORY;
  }
  const HRESULT answered = activator->QueryInterface(riid, object);
  activator->Release();
  return answered;
}

HRESULT STDMETHODCALLTYPE ToastActivatorFactory::LockServer(BOOL /*lock*/) noexcept { return S_OK; }

InterfaceRef<IUnknown> NewToastActivatorFactory() {
  return InterfaceRef<IUnknown>::TakeOver(new ToastActivatorFactory());
}
