// ClassObjectRegistration: the running process registered as the server of
// one class (CoRegisterClassObject) until revoked, on every way out.
#pragma once

#include "platform/platform.h"
#include "platform/toast_exception.h"

#include <utility>

class ClassObjectRegistration {
public:
  ClassObjectRegistration() noexcept = default;
  // Raises ToastException with the platform's code when COM refuses.
  ClassObjectRegistration(REFCLSID classId, IUnknown* classObject) {
    DWORD cookie = 0;
    RaiseIfFailed(
        CoRegisterClassObject(classId, classObject, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie));
    cookie_ = cookie;
    registered_ = true;
  }
  ~ClassObjectRegistration() { Revoke(); }

  ClassObjectRegistration(const ClassObjectRegistration&) = delete;
  ClassObjectRegistration& operator=(const ClassObjectRegistration&) = delete;
  ClassObjectRegistration(ClassObjectRegistration&& other) noexcept
      : cookie_(other.cookie_), registered_(std::exchange(other.registered_, false)) {}
  ClassObjectRegistration& operator=(ClassObjectRegistration&& other) noexcept {
    if (this != &other) {
      Revoke();
      cookie_ = other.cookie_;
      registered_ = std::exchange(other.registered_, false);
    }
    return *this;
  }

  bool Active() const noexcept { return registered_; }

  // A failure (e.g. on a thread other than the registering one of a
  // single-threaded apartment) is not the caller's to mend: the process's
  // exit ends the registration.
  void Revoke() noexcept {
    if (std::exchange(registered_, false)) {
      static_cast<void>(CoRevokeClassObject(cookie_));
    }
  }

  // Process exit: COM may be gone, so the registration is left to it.
  void Abandon() noexcept { registered_ = false; }

private:
  DWORD cookie_ = 0;
  bool registered_ = false;
};
