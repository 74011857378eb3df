// RegistryKey: owns one open registry key and closes it on every way out.
#pragma once

#include "platform/platform.h"

class RegistryKey {
public:
  // Takes over a key that an open or create call has just handed out.
  explicit RegistryKey(HKEY key) noexcept : key_(key) {}
  ~RegistryKey() { static_cast<void>(RegCloseKey(key_)); }

  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  RegistryKey(RegistryKey&&) = delete;
  RegistryKey& operator=(RegistryKey&&) = delete;

  HKEY Get() const noexcept { return key_; }

private:
  HKEY key_;
};
