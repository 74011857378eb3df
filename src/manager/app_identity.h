// The host's own application identity, given in the options: the options
// as this version reads them, and the rules an identity must keep.
#pragma once

#include "brevanote.h"
#include "platform/platform.h"

#include <cstddef>

// The longest identity the shell accepts.
inline constexpr std::size_t kMaxAppIdLength = 128;

// An identity held without allocating, so that a show copies it under the
// lock for nothing but the copy.
class AppIdText {
public:
  // `appId` keeps the rules below, or is the shared identity.
  explicit AppIdText(PCWSTR appId) noexcept;
  PCWSTR c_str() const noexcept { return text_; }

private:
  WCHAR text_[kMaxAppIdLength + 1] = {};
};

// The host's options as this version reads them: the fields past its
// `size`, or cut by it, are left zero, which means absent, and never read
// from the host.
BrevanoteOptions OptionsOfThisVersion(const BrevanoteOptions& host) noexcept;

// BrevanoteActivatorRegisterPerUser or BrevanoteActivatorInstalled.
bool IsKnownActivatorRegistration(INT32 registration) noexcept;

// The longest desktop file name, a file system's limit on one name.
inline constexpr std::size_t kMaxDesktopEntryLength = 255;

// A desktop file's name without ".desktop": 1 to kMaxDesktopEntryLength
// characters, none a '/' (it names a file, never a path) or a control
// character.
bool IsValidDesktopEntry(PCWSTR desktopEntry) noexcept;

// 1 to kMaxAppIdLength characters, none a space or a control character,
// and no backslash, which would make the registration key a path.
bool IsValidAppId(PCWSTR appId) noexcept;
