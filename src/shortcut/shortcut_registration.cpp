#include "shortcut/shortcut_registration.h"

#include "platform/toast_exception.h"
#include "shortcut/settings_store.h"

namespace {

constexpr WCHAR kShortcutExtension[] = WIDE(".lnk");

bool IsSeparator(WCHAR unit) { return unit == WIDE('\\') || unit == WIDE('/'); }

// Whether any segment of `path` from `start` on is "..", which would lead
// out of the folder that the path seems to lie in.
bool ClimbsOut(const WideString& path, std::size_t start) {
  std::size_t segment = start;
  for (std::size_t at = start; at <= path.size(); ++at) {
    if (at == path.size() || IsSeparator(path[at])) {
      if (at - segment == 2 && path[segment] == WIDE('.') && path[segment + 1] == WIDE('.')) {
        return true;
      }
      segment = at + 1;
    }
  }
  return false;
}

} // namespace

void EnsureShortcut(PCWSTR shortcutName) {
  // A name with a ".." segment could put the shortcut outside the Programs
  // folder: refused before anything is read, deleted or written. The name's
  // own segments count, since in the built path a last ".." would become
  // "...lnk".
  if (ClimbsOut(shortcutName, 0)) {
    throw ToastException(E_INVALIDARG);
  }
  const WideString wanted = ProgramsFolderPath() + shortcutName + kShortcutExtension;
  const WideString stored = ReadLnkName();
  // Exact and case-sensitive; whether the file still exists is not looked at.
  if (stored == wanted) {
    return;
  }
  DeleteStaleShortcut(stored);
  CreateShortcut(wanted.c_str());
}

void DeleteStaleShortcut(const WideString& stored) {
  try {
    const WideString folder = ProgramsFolderPath();
    // The remembered path comes from the registry, which others can write:
    // only a file inside the current Programs folder is ever deleted.
    if (stored.compare(0, folder.size(), folder) == 0 && !ClimbsOut(stored, folder.size())) {
      static_cast<void>(DeleteFileW(stored.c_str()));
    }
  } catch (const ToastException&) {
    // Without a Programs folder there is nothing to delete from; the new
    // shortcut is written all the same.
  }
}
