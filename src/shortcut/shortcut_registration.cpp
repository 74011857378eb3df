#include "shortcut/shortcut_registration.h"

#include "platform/toast_exception.h"
#include "shortcut/path_confinement.h"
#include "shortcut/settings_store.h"

namespace {

constexpr WCHAR kShortcutExtension[] = WIDE(".lnk");

} // namespace

void EnsureShortcut(PCWSTR shortcutName, PCWSTR ownAppId, const ActivatorClsid* activator) {
  // A name with a ".." segment could put the shortcut outside the Programs
  // folder: refused before anything is read, deleted or written. The name's
  // own segments count, since in the built path a last ".." would become
  // "...lnk".
  if (HasClimbingSegment(shortcutName)) {
    throw ToastException(E_INVALIDARG);
  }
  const WideString folder = ProgramsFolderPath();
  const WideString wanted = folder + shortcutName + kShortcutExtension;
  const WideString stored = ownAppId == nullptr ? ReadLnkName() : ReadLnkNameOf(ownAppId);
  // The shared identity remembering the same file wrote it over last.
  const bool claimedByShared = ownAppId != nullptr && ReadLnkName() == wanted;
  // The activator the remembered shortcut declares: a different one (or
  // one where none is wanted) has it written anew.
  const bool sameActivator =
      ownAppId == nullptr || ReadActivatorOf(ownAppId) == (activator != nullptr ? activator->text : WIDE(""));
  // Exact and case-sensitive; whether the file still exists is not looked at.
  if (stored == wanted && !claimedByShared && sameActivator) {
    return;
  }
  // A link inside the Programs folder (a sub folder that is one, or a link
  // in the shortcut's place) would have the shortcut written elsewhere:
  // refused before the stale one is deleted.
  RaiseIfFailed(CheckNoLinkBelow(wanted, folder.size()));
  DeleteStaleShortcut(stored);
  CreateShortcut(wanted.c_str(), ownAppId, activator);
  // The shared identity's shortcut was just written over: forgotten, so that
  // its next initialization writes it anew.
  if (claimedByShared) {
    WriteLnkName(WIDE(""));
  }
}

void DeleteStaleShortcut(const WideString& stored) {
  try {
    const WideString folder = ProgramsFolderPath();
    // The remembered path comes from the registry, which others can write:
    // only a file inside the current Programs folder is ever deleted, and
    // never one that a ".." or a link on the way puts elsewhere.
    if (stored.compare(0, folder.size(), folder) == 0 && !HasClimbingSegment(stored, folder.size()) &&
        SUCCEEDED(CheckNoLinkBelow(stored, folder.size()))) {
      static_cast<void>(DeleteFileW(stored.c_str()));
    }
  } catch (const ToastException&) {
    // Without a Programs folder there is nothing to delete from; the new
    // shortcut is written all the same.
  }
}
