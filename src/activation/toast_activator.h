// The host's toast activator as COM sees it: a class factory that hands out
// the object implementing INotificationActivationCallback, whose Activate
// passes each click on to the manager. Registered by the manager
// (manager/activator_factory.h) while the host's initialization lasts.
#pragma once

#include "platform/notification_activation.h"

#include <atomic>

// Answers IUnknown and INotificationActivationCallback; everything else,
// IMarshal and IExternalConnection among them (COM asks for them), with
// E_NOINTERFACE.
class ToastActivator final : public toast_activation::INotificationActivationCallback {
public:
  ToastActivator() noexcept = default;
  ToastActivator(const ToastActivator&) = delete;
  ToastActivator& operator=(const ToastActivator&) = delete;
  ToastActivator(ToastActivator&&) = delete;
  ToastActivator& operator=(ToastActivator&&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) noexcept override;
  ULONG STDMETHODCALLTYPE AddRef() noexcept override;
  ULONG STDMETHODCALLTYPE Release() noexcept override;

  // S_OK once the host's handler has had the click; a failure when no
  // handler can take it, so that the system may offer it again.
  HRESULT STDMETHODCALLTYPE Activate(LPCWSTR appUserModelId, LPCWSTR invokedArgs,
                                     const toast_activation::NOTIFICATION_USER_INPUT_DATA* data,
                                     ULONG count) noexcept override;

private:
  ~ToastActivator() = default;
  std::atomic<LONG> references_{1};
};

// Answers IUnknown and IClassFactory.
class ToastActivatorFactory final : public IClassFactory {
public:
  ToastActivatorFactory() noexcept = default;
  ToastActivatorFactory(const ToastActivatorFactory&) = delete;
  ToastActivatorFactory& operator=(const ToastActivatorFactory&) = delete;
  ToastActivatorFactory(ToastActivatorFactory&&) = delete;
  ToastActivatorFactory& operator=(ToastActivatorFactory&&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) noexcept override;
  ULONG STDMETHODCALLTYPE AddRef() noexcept override;
  ULONG STDMETHODCALLTYPE Release() noexcept override;

  // A new ToastActivator; CLASS_E_NOAGGREGATION for an outer object.
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) noexcept override;
  // Nothing to keep: the registration holds the factory.
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) noexcept override;

private:
  ~ToastActivatorFactory() = default;
  std::atomic<LONG> references_{1};
};
