// One reset of the native stand-in to a clean user profile, shared by the
// test fixture, the fault sweep and the fuzzers, and the check that what a
// run left behind is gone.
#pragma once

#include "brevanote.h"
#include "platform/platform.h"

#include <string>

namespace standin {

// The key below HKEY_CURRENT_USER that the module only opens.
inline const WideString kSettingsRootKeyPath = BREVANOTE_SETTINGS_ROOT_KEY;

struct Profile {
  std::string folder;
  std::string registry; // the stand-in registry's folder
  std::string roaming;  // what "APPDATA" names
  std::string programs; // roaming's Start Menu Programs folder
  WideString roamingWide;
};

// A new empty folder below TMPDIR (else /tmp), named after `prefix`; empty
// when none could be made.
std::string MakeTemporaryFolder(const std::string& prefix);

// The stand-in observed with a clean slate (ResetForTest), nothing on the
// tests' screen, no runtime on the calling thread, the default scene, the
// process environment with only "APPDATA" set, the real executable path,
// and a fresh profile in `folder`, emptied first: the registry with the
// settings root key, as on a machine where the host is installed, and the
// roaming folder with its Programs folder.
Profile ResetToCleanProfile(const std::string& folder);

// The stand-in's answers as without a test: the default scene, the process
// environment, the real executable path, no registry hook, the default
// registry folder.
void RestoreProcessDefaults();

// Ends every runtime initialization of the calling thread, unobserved, so
// that the next run starts on a thread without one.
void EndThreadRuntime();

// Forgets what a run left the way a host would (UnInitializeToasts), lets
// the screen drop its toasts and ends the thread's runtime, the
// initializations that the module still counts on it included. Answers what is
// wrong afterwards: something still alive, or a call the module must not
// make; empty when nothing is.
std::string EndRun();

} // namespace standin
