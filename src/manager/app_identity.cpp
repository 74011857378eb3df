#include "manager/app_identity.h"

#include <algorithm>
#include <cstring>

AppIdText::AppIdText(PCWSTR appId) noexcept {
  for (std::size_t at = 0; at < kMaxAppIdLength && appId[at] != 0; ++at) {
    text_[at] = appId[at];
  }
}

BrevanoteOptions OptionsOfThisVersion(const BrevanoteOptions& host) noexcept {
  BrevanoteOptions options{};
  const std::size_t given = std::min<std::size_t>(host.size, sizeof(options));
  std::memcpy(&options, &host, given);
  // A pointer the size cuts in two would point anywhere.
  const auto covers = [given](std::size_t offset) { return given >= offset + sizeof(PCWSTR); };
  if (!covers(offsetof(BrevanoteOptions, appUserModelId))) {
    options.appUserModelId = nullptr;
  }
  if (!covers(offsetof(BrevanoteOptions, displayName))) {
    options.displayName = nullptr;
  }
  if (!covers(offsetof(BrevanoteOptions, iconPath))) {
    options.iconPath = nullptr;
  }
  if (!covers(offsetof(BrevanoteOptions, desktopEntry))) {
    options.desktopEntry = nullptr;
  }
  return options;
}

bool IsValidAppId(PCWSTR appId) noexcept {
  std::size_t length = 0;
  for (; appId[length] != 0; ++length) {
    const WCHAR unit = appId[length];
    const bool control = unit < WCHAR{' '} || (unit >= WCHAR{0x7F} && unit <= WCHAR{0x9F});
    if (length == kMaxAppIdLength || control || unit == WCHAR{' '} || unit == WCHAR{'\\'}) {
      return false;
    }
  }
  return length > 0;
}
