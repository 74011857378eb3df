// The environment that brevanote-toast runs in as a test's child process:
// its settings and icons below the test's own folder, its toasts on the
// desktop, and the sanitizers' options it needs.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace desktop_test {

inline void PrepareToolEnvironment(const std::filesystem::path& profile) {
  ::setenv("BREVANOTE_REGISTRY_DIR", (profile / "registry").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (profile / "data").c_str(), 1);
  ::unsetenv("BREVANOTE_TOASTS");
  // For the tool under AddressSanitizer: the module is dlopen()ed, and
  // LeakSanitizer's __tls_get_addr interception misreads its
  // thread-locals (see tools/brevanote_toast_test.sh).
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string options = asan != nullptr && *asan != 0 ? std::string(asan) + ":" : std::string();
  ::setenv("ASAN_OPTIONS", (options + "intercept_tls_get_addr=0").c_str(), 1);
}

} // namespace desktop_test
