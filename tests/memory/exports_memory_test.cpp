// A host that only calls the exports, as a long-running program does:
// after 10^5 rounds of IsMetroMode, ShowToast and HideToast its resident
// memory is where it was after a warm-up. Linked against libBrevanote.so
// alone, so that what is measured is the product as hosts load it. The
// toasts go to the terminal presentation, with stderr sent nowhere.
#include "brevanote.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr long kRounds = 100'000;
constexpr long kWarmUpRounds = 2'000;
constexpr long kAllowedGrowth = 1L << 20;

// Resident bytes, from the process's own figures.
long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0;
  long resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

class Host final : public ToastCallback {
public:
  void OnToastEvent(ToastId /*id*/, int32_t /*kind*/) override {}
};

// Whether the toast was shown.
bool Round() {
  static_cast<void>(IsMetroMode());
  ToastId id = 0;
  if (ShowToast(u"Memory", u"one round", nullptr, 0, &id) != 0) {
    return false;
  }
  HideToast(id);
  return true;
}

// stderr to /dev/null while it lives: every toast is printed there.
class Silenced {
public:
  Silenced() : saved_(dup(STDERR_FILENO)) {
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(nowhere, STDERR_FILENO);
    close(nowhere);
  }
  ~Silenced() {
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  Silenced(const Silenced&) = delete;
  Silenced& operator=(const Silenced&) = delete;
  Silenced(Silenced&&) = delete;
  Silenced& operator=(Silenced&&) = delete;

private:
  int saved_;
};

TEST(ExportsMemory, ResidentMemoryStaysFlatOverAHundredThousandRounds) {
  const char* temporary = std::getenv("TMPDIR");
  std::string folder = std::string(temporary != nullptr && temporary[0] != 0 ? temporary : "/tmp") +
                       "/brevanote-memory-XXXXXX";
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  // A profile of its own, and no session bus: the terminal presentation,
  // asked for, never a real desktop.
  setenv("BREVANOTE_TOASTS", "terminal", 1);
  setenv("BREVANOTE_REGISTRY_DIR", (folder + "/registry").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1); // "APPDATA" in its brevanote/ folder
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + folder + "/no-bus").c_str(), 1);

  Host host;
  long before = 0;
  long after = 0;
  long shown = 0;
  {
    const Silenced quiet;
    ASSERT_EQ(InitializeToasts(&host, u"Brevanote Memory Test"), 0);
    for (long round = 0; round < kWarmUpRounds; ++round) {
      Round();
    }
    before = ResidentBytes();
    for (long round = 0; round < kRounds; ++round) {
      shown += Round() ? 1 : 0;
    }
    after = ResidentBytes();
    UnInitializeToasts();
  }
  std::printf("resident: %ld KiB after the warm-up, %ld KiB after %ld rounds (%+ld KiB)\n", before / 1024,
              after / 1024, kRounds, (after - before) / 1024);
  EXPECT_EQ(shown, kRounds);
  EXPECT_LT(after - before, kAllowedGrowth);

  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

} // namespace
