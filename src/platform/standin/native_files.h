// What the stand-in's registry, environment and shell link share: Windows
// paths as native paths, native errors as Windows error codes, and files
// replaced whole.
#pragma once

#include "platform/platform.h"

#include <string>

namespace standin {

// A Windows path as the native file system takes it: the Windows separator
// becomes the native one; nothing else changes.
std::string NativePath(PCWSTR path);

// The Windows error code for a native errno.
DWORD Win32ErrorOf(int nativeError);

// The Windows error code behind an injected failure: the code of a
// Win32-facility HRESULT, else the HRESULT itself.
DWORD Win32ErrorOfInjected(HRESULT injected);

// Whether a file must reach the disk before it takes the old one's place.
// The session's own state (server ids that mean nothing after the
// session) need not: the rename alone keeps every reader whole.
enum class Durability { Synced, SessionOnly };

// Writes `contents` to a temporary file beside `path`, then renames it
// over `path`, so that a reader sees the old file or the new one, never
// half of one; Synced first flushes it to the disk. The new file has the
// permission bits `mode`. Answers 0 or the Windows error code.
DWORD ReplaceFile(const std::string& path, const std::string& contents, unsigned mode = 0644,
                  Durability durability = Durability::Synced);

// True when the regular file at `path` (not a link) holds exactly
// `contents`.
bool HoldsExactly(const std::string& path, const std::string& contents);

// Where the stand-in keeps the Windows state of the user's session (the
// registry and "APPDATA" by default): $XDG_RUNTIME_DIR/brevanote, else
// /tmp/brevanote-UID, created. Nothing of it lands in the user's home, and
// the session's end takes it away. Empty unless it is a folder of the
// user's that no one else may enter, as a folder in /tmp that someone else
// made is not.
std::string SessionStateFolder();

// A native file descriptor, closed on every way out; negative: none.
class Descriptor {
public:
  explicit Descriptor(int descriptor) noexcept : descriptor_(descriptor) {}
  ~Descriptor();
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&&) = delete;
  Descriptor& operator=(Descriptor&&) = delete;

  int Get() const noexcept { return descriptor_; }

private:
  int descriptor_;
};

} // namespace standin
