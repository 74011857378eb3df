// The names of the shortcuts saved with an application identity: what the
// desktop presentation shows as the application's name. The shell link
// tells each name it saves; a shortcut made by an earlier run is found in
// the Programs folder.
#pragma once

#include <string>

namespace standin {

// A shortcut named `name` (its file name without ".lnk") was saved with
// the identity `appId`.
void RememberShortcutName(const std::string& appId, const std::string& name) noexcept;

// The name of a shortcut saved with `appId`: remembered, else found among
// the shortcuts in the Programs folder; empty when there is none.
std::string ShortcutNameFor(const std::string& appId);

} // namespace standin
