#include "support/clean_profile.h"

#include "brevanote.h"
#include "platform/standin/apartment.h"
#include "platform/standin/app_visibility.h"
#include "platform/standin/class_objects.h"
#include "platform/standin/environment.h"
#include "platform/standin/registry.h"
#include "platform/standin/utf8.h"
#include "support/folder_sweep.h"
#include "support/standin_control.h"
#include "support/test_screen.h"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <unistd.h>

namespace standin {
namespace {

// The folders of the last profile made. A reset of the same folder keeps
// them and removes only what a run added: making them again was most of the
// cost of a reset, which the fuzzers pay on every input.
struct Skeleton {
  std::string folder;
  std::set<std::string> directories;
};

Skeleton& LastSkeleton() {
  static Skeleton skeleton;
  return skeleton;
}

bool IsRealDirectory(const std::filesystem::directory_entry& entry) {
  std::error_code error;
  return entry.symlink_status(error).type() == std::filesystem::file_type::directory && !error;
}

std::set<std::string> DirectoriesBelow(const std::string& folder) {
  std::set<std::string> directories;
  std::error_code error;
  std::filesystem::recursive_directory_iterator entry(folder, error);
  for (; !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
    if (IsRealDirectory(*entry)) {
      directories.insert(entry->path().string());
    }
  }
  return directories;
}

} // namespace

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

  Skeleton& skeleton = LastSkeleton();
  const bool again = skeleton.folder == folder;
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  if (again) {
    SweepFolder(folder, skeleton.directories);
  } else {
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }
  Profile profile;
  profile.folder = folder;
  profile.registry = folder + "/registry";
  profile.roaming = folder + "/AppData/Roaming";
  profile.roamingWide = Widen(profile.roaming);
  SetRegistryFolder(profile.registry);
  CreateRegistryKey(kSettingsRootKeyPath);
  profile.programs = CreateProgramsFolder(profile.roaming);
  SetEnvironmentValue(u"APPDATA", profile.roamingWide);
  if (!again) {
    skeleton = Skeleton{folder, DirectoriesBelow(folder)};
  }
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
  std::string wrong;
  const Outstanding live = Live();
  const std::vector<std::string> unexpected = UnexpectedCalls();
  if (!(live == Outstanding{})) {
    wrong = "outstanding: " + Describe(live);
  } else if (!unexpected.empty()) {
    wrong = "a call the module must not make: " + unexpected.front();
  } else if (const std::size_t classes = RegisteredClassObjectCount(); classes != 0) {
    wrong = std::to_string(classes) + " class objects still registered";
  }
  // The run's logs go with the run: a fuzzer's leak check sees each input
  // free what it allocated, rather than the input before it.
  ResetForTest();
  return wrong;
}

} // namespace standin
