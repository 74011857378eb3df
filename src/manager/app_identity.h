// The host's own application identity, given in the options: the options
// as this version reads them, and the rules an identity must keep.
#pragma once

#include "brevanote.h"
#include "platform/platform.h"

#include <cstddef>
#include <cstring>

// The longest identity the shell accepts.
inline constexpr std::size_t kMaxAppIdLength = 128;

// An identity held without allocating, so that a show copies it under the
// lock for nothing but the copy.
// A copy copies the characters and the terminator, not the whole buffer:
// a hide copies it too.
class AppIdText {
public:
  // `appId` keeps the rules below, or is the shared identity.
  explicit AppIdText(PCWSTR appId) noexcept;
  // The buffer past the terminator is never read, so never written.
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init)
  AppIdText(const AppIdText& other) noexcept { CopyFrom(other); }
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init)
  AppIdText(AppIdText&& other) noexcept { CopyFrom(other); }
  AppIdText& operator=(const AppIdText& other) noexcept {
    if (this != &other) {
      CopyFrom(other);
    }
    return *this;
  }
  AppIdText& operator=(AppIdText&& other) noexcept { return *this = other; }
  ~AppIdText() = default;
  PCWSTR c_str() const noexcept { return text_; }
  std::size_t Length() const noexcept { return length_; }

private:
  void CopyFrom(const AppIdText& other) noexcept {
    length_ = other.length_;
    std::memcpy(text_, other.text_, (length_ + 1) * sizeof(WCHAR));
  }

  std::size_t length_ = 0;
  WCHAR text_[kMaxAppIdLength + 1];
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
