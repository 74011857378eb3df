// InterfaceRef: owns one reference to a platform interface (or to one of the
// module's own reference-counted objects).
#pragma once

#include "platform/iid_of.h"
#include "platform/platform.h"
#include "platform/toast_exception.h"

#include <utility>

template <class Interface> class InterfaceRef {
public:
  InterfaceRef() noexcept = default;

  // Adds a reference of its own; the caller keeps the one it has.
  explicit InterfaceRef(Interface* object) noexcept : object_(object) {
    if (object_ != nullptr) {
      object_->AddRef();
    }
  }

  // Takes over the reference the caller owns, without adding one.
  static InterfaceRef TakeOver(Interface* object) noexcept {
    InterfaceRef ref;
    ref.object_ = object;
    return ref;
  }

  InterfaceRef(const InterfaceRef& other) noexcept : InterfaceRef(other.object_) {}
  InterfaceRef(InterfaceRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}

  InterfaceRef& operator=(const InterfaceRef& other) noexcept {
    if (this != &other) {
      InterfaceRef(other).Swap(*this);
    }
    return *this;
  }
  InterfaceRef& operator=(InterfaceRef&& other) noexcept {
    InterfaceRef(std::move(other)).Swap(*this);
    return *this;
  }

  ~InterfaceRef() { Reset(); }

  void Reset() noexcept {
    if (Interface* old = std::exchange(object_, nullptr)) {
      old->Release();
    }
  }

  // For an out-parameter: gives back what is held first, then lets the
  // platform write a reference that this holder takes over.
  Interface** Put() noexcept {
    Reset();
    return &object_;
  }

  // The same as an untyped out-parameter, for RoGetActivationFactory,
  // QueryInterface and CoCreateInstance.
  void** PutVoid() noexcept { return reinterpret_cast<void**>(Put()); }

  Interface* Get() const noexcept { return object_; }
  Interface* operator->() const noexcept { return object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }

  // Asks the held object for another of its interfaces; a refusal raises.
  template <class Other> InterfaceRef<Other> Query() const {
    InterfaceRef<Other> other;
    RaiseIfFailed(object_->QueryInterface(IidOf<Other>(), other.PutVoid()));
    return other;
  }

  void Swap(InterfaceRef& other) noexcept { std::swap(object_, other.object_); }

private:
  Interface* object_ = nullptr;
};
