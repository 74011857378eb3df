#include "support/clean_profile.h"

#include "brevanote.h"
#include "platform/standin/apartment.h"
#include "platform/standin/app_visibility.h"
#include "platform/standin/environment.h"
#include "platform/standin/native_files.h"
#include "platform/standin/registry.h"
#include "support/standin_control.h"
#include "support/test_screen.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace standin {

std::string MakeTemporaryFolder(const std::string& prefix) {
  const char* temporary = std::getenv("TMPDIR");
  std::string pattern =
      std::string(temporary != nullptr && temporary[0] != 0 ? temporary : "/tmp") + "/" + prefix + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    return {};
  }
  return pattern;
}

Profile ResetToCleanProfile(const std::string& folder) {
  ResetForTest();
  ClearScreen();
  EndThreadRuntime();
  RestoreProcessDefaults();

  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    std::filesystem::remove_all(entry.path(), ignored);
  }
  Profile profile;
  profile.folder = folder;
  profile.registry = folder + "/registry";
  profile.roaming = folder + "/AppData/Roaming";
  profile.roamingWide = FromUtf8(profile.roaming);
  SetRegistryFolder(profile.registry);
  CreateRegistryKey(kSettingsRootKeyPath);
  profile.programs = CreateProgramsFolder(profile.roaming);
  SetEnvironmentValue(u"APPDATA", profile.roamingWide);
  return profile;
}

void RestoreProcessDefaults() {
  ResetVisibility();
  ClearEnvironmentOverrides();
  SetExecutablePath(std::nullopt);
  SetRegGetValueHook(nullptr);
  SetRegistryFolder("");
}

void EndThreadRuntime() {
  const UnobservedCalls quiet;
  while (ThreadHasRuntime()) {
    RoUninitialize();
  }
}

namespace {

// The module counts the runtime initializations it made on each thread and
// ends no other. A run may make more than it ends, and ending the thread's
// runtime behind the module's back would leave that count to the next run:
// so, with one initialization of the thread's own in force, UnInitializeToasts
// is called until it leaves that one alone.
void EndModuleRuntimeInitializations() {
  const UnobservedCalls quiet;
  EndThreadRuntime();
  for (;;) {
    static_cast<void>(RoInitialize(RO_INIT_SINGLETHREADED));
    UnInitializeToasts();
    if (ThreadHasRuntime()) {
      EndThreadRuntime();
      return;
    }
  }
}

} // namespace

std::string EndRun() {
  ClearFaults();
  UnInitializeToasts();
  ClearScreen();
  EndModuleRuntimeInitializations();
  const Outstanding live = Live();
  if (!(live == Outstanding{})) {
    return "outstanding: " + Describe(live);
  }
  const std::vector<std::string> unexpected = UnexpectedCalls();
  if (!unexpected.empty()) {
    return "a call the module must not make: " + unexpected.front();
  }
  return {};
}

} // namespace standin
