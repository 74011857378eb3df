// A host that loads and unloads the shared library again and again, as a
// plug-in host does, without showing a toast: every unload gives back what
// the load and the calls made (the stand-in's process-wide state included),
// and the library is really unmapped each time.
#include "brevanote.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>

namespace {

struct Host final : ToastCallback {
  void OnToastEvent(ToastId /*id*/, int32_t /*kind*/) override {}
};

struct Exports {
  BrevanoteHRESULT (*initialize)(ToastCallback*, const BrevanoteChar*);
  void (*uninitialize)();
  unsigned char (*isMetroMode)();
  BrevanoteHRESULT (*removeAllToasts)();
  BrevanoteHRESULT (*getNotificationSetting)(int32_t*);
};

using Use = std::function<void(const Exports&)>;

// One load, the calls, one unload; false when the library stays mapped.
bool Cycle(const Use& use) {
  void* library = dlopen(BREVANOTE_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    ADD_FAILURE() << dlerror();
    return false;
  }
  Exports exports{};
  exports.initialize = reinterpret_cast<decltype(exports.initialize)>(dlsym(library, "InitializeToasts"));
  exports.uninitialize =
      reinterpret_cast<decltype(exports.uninitialize)>(dlsym(library, "UnInitializeToasts"));
  exports.isMetroMode = reinterpret_cast<decltype(exports.isMetroMode)>(dlsym(library, "IsMetroMode"));
  exports.removeAllToasts =
      reinterpret_cast<decltype(exports.removeAllToasts)>(dlsym(library, "RemoveAllToasts"));
  exports.getNotificationSetting =
      reinterpret_cast<decltype(exports.getNotificationSetting)>(dlsym(library, "GetNotificationSetting"));
  use(exports);
  dlclose(library);
  return dlopen(BREVANOTE_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD) == nullptr;
}

class UnloadTest : public ::testing::Test {
protected:
  void SetUp() override {
    profile_ = std::filesystem::temp_directory_path() / ("brevanote-unload-" + std::to_string(::getpid()));
    std::filesystem::create_directories(profile_ / "registry");
    ::setenv("BREVANOTE_REGISTRY_DIR", (profile_ / "registry").c_str(), 1);
    // "APPDATA" and its shortcut in the profile's brevanote/ folder.
    std::filesystem::permissions(profile_, std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", profile_.c_str(), 1);
    // No bus: the threads a bus connection starts leave the allocator's
    // per-thread caches filled, which the heap count would take for a leak.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(profile_, ignored);
  }
  std::filesystem::path profile_;
};

TEST_F(UnloadTest, EveryUnloadGivesBackWhatTheLoadAndTheCallsTook) {
  static Host host;
  const struct {
    const char* what;
    Use use;
  } cases[] = {
      {"load only", [](const Exports&) {}},
      {"a failing InitializeToasts",
       [](const Exports& e) {
         EXPECT_NE(e.initialize(nullptr, u"Brevanote Unload"), 0);
         e.uninitialize();
       }},
      {"InitializeToasts and UnInitializeToasts",
       [](const Exports& e) {
         EXPECT_EQ(e.initialize(&host, u"Brevanote Unload"), 0);
         e.isMetroMode();
         e.uninitialize();
       }},
      {"the history and the setting without a toast",
       [](const Exports& e) {
         EXPECT_EQ(e.initialize(&host, u"Brevanote Unload"), 0);
         e.removeAllToasts();
         int32_t setting = 0;
         e.getNotificationSetting(&setting);
         e.uninitialize();
       }},
  };
  constexpr int kWarmUp = 20;
  constexpr int kCycles = 200;
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    for (int i = 0; i < kWarmUp; ++i) {
      ASSERT_TRUE(Cycle(each.use)) << "the library stays mapped after dlclose";
    }
    const std::size_t before = mallinfo2().uordblks;
    for (int i = 0; i < kCycles; ++i) {
      ASSERT_TRUE(Cycle(each.use));
    }
    const std::size_t after = mallinfo2().uordblks;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // Under a sanitizer the allocator is its own; LeakSanitizer reports
    // what an unload left behind at exit instead.
    EXPECT_LE(after, before + 64) << (after - before) / kCycles << " bytes a cycle";
#else
    static_cast<void>(before);
    static_cast<void>(after);
#endif
  }
}

} // namespace
