#include "manager/app_identity.h"

#include <algorithm>
#include <cstring>

// The buffer is written to the terminator, never read past it.
// NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init)
AppIdText::AppIdText(PCWSTR appId) noexcept {
  while (length_ < kMaxAppIdLength && appId[length_] != 0) {
    text_[length_] = appId[length_];
    ++length_;
  }
  text_[length_] = 0;
}

BrevanoteOptions OptionsOfThisVersion(const BrevanoteOptions& host) noexcept {
  BrevanoteOptions options{};
  const std::size_t given = std::min<std::size_t>(host.size, sizeof(options));
  std::memcpy(&options, &host, given);
  // A pointer the size cuts in two would point anywhere.
  const auto covers = [given](std::size_t offset, std::size_t size) { return given >= offset + size; };
  const auto keepText = [&covers](PCWSTR& field, std::size_t offset) {
    if (!covers(offset, sizeof(PCWSTR))) {
      field = nullptr;
    }
  };
  keepText(options.appUserModelId, offsetof(BrevanoteOptions, appUserModelId));
  keepText(options.displayName, offsetof(BrevanoteOptions, displayName));
  keepText(options.iconPath, offsetof(BrevanoteOptions, iconPath));
  keepText(options.activatorClsid, offsetof(BrevanoteOptions, activatorClsid));
  keepText(options.activatorArguments, offsetof(BrevanoteOptions, activatorArguments));
  if (!covers(offsetof(BrevanoteOptions, activatorRegistration), sizeof(options.activatorRegistration))) {
    options.activatorRegistration = 0;
  }
  keepText(options.desktopEntry, offsetof(BrevanoteOptions, desktopEntry));
  return options;
}

bool IsKnownActivatorRegistration(INT32 registration) noexcept {
  return registration == BrevanoteActivatorRegisterPerUser || registration == BrevanoteActivatorInstalled;
}

namespace {

bool IsControl(WCHAR unit) noexcept {
  return unit < WCHAR{' '} || (unit >= WCHAR{0x7F} && unit <= WCHAR{0x9F});
}

} // namespace

bool IsValidDesktopEntry(PCWSTR desktopEntry) noexcept {
  std::size_t length = 0;
  for (; desktopEntry[length] != 0; ++length) {
    const WCHAR unit = desktopEntry[length];
    if (length == kMaxDesktopEntryLength || IsControl(unit) || unit == WCHAR{'/'}) {
      return false;
    }
  }
  return length > 0;
}

bool IsValidAppId(PCWSTR appId) noexcept {
  std::size_t length = 0;
  for (; appId[length] != 0; ++length) {
    const WCHAR unit = appId[length];
    if (length == kMaxAppIdLength || IsControl(unit) || unit == WCHAR{' '} || unit == WCHAR{'\\'}) {
      return false;
    }
  }
  return length > 0;
}
