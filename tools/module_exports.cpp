#include "module_exports.h"

#include "failure_message.h"
#include "src/text/utf.h"

#include <cstdio>
#include <string>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace {

#if defined(_WIN32)
using Library = HMODULE;
constexpr char kLibraryName[] = "Brevanote.dll";

void* Symbol(Library library, const char* name) {
  // Through void(*)(): the one cast between function types that is exempt
  // from the type check.
  return reinterpret_cast<void*>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

Library Open() {
  std::wstring path(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) {
    PrintFailure("cannot find where this program is");
    return nullptr;
  }
  path.resize(length);
  path.resize(path.find_last_of(L"\\/") + 1);
  path += L"Brevanote.dll";
  HMODULE library = LoadLibraryW(path.c_str());
  if (library == nullptr) {
    const auto hr = static_cast<BrevanoteHRESULT>(HRESULT_FROM_WIN32(GetLastError()));
    std::string name;
    static_cast<void>(utf::ToUtf8(path.data(), path.size(), name, utf::Invalid::Replace));
    PrintFailure("cannot load " + name + ": " + HexCode(hr) + PlatformText(hr));
  }
  return library;
}
#else
using Library = void*;
constexpr char kLibraryName[] = BREVANOTE_LIBRARY_FILE;

void* Symbol(Library library, const char* name) { return dlsym(library, name); }

Library Open() {
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", &path[0], path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) {
    PrintFailure("cannot find where this program is");
    return nullptr;
  }
  path.resize(static_cast<std::size_t>(length));
  path.resize(path.find_last_of('/') + 1);
  // Beside this program in a build; an installed one finds the library by
  // its SONAME on the library path (and its own ../lib).
  path += BREVANOTE_LIBRARY_FILE;
  if (access(path.c_str(), F_OK) != 0) {
    path = BREVANOTE_LIBRARY_FILE;
  }
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    PrintFailure("cannot load " + path + ": " + (reason != nullptr ? reason : "unknown reason"));
  }
  return library;
}
#endif

template <class Function> bool Resolve(Library library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(Symbol(library, name));
  if (function == nullptr) {
    PrintFailure(std::string(kLibraryName) + " does not export " + name);
  }
  return function != nullptr;
}

} // namespace

bool LoadModule(ModuleExports& exports) {
  Library library = Open();
  if (library == nullptr ||
      !(Resolve(library, "InitializeToastsWithOptions", exports.initializeToastsWithOptions) &&
        Resolve(library, "UnInitializeToasts", exports.unInitializeToasts) &&
        Resolve(library, "ShowToastWithContent", exports.showToastWithContent) &&
        Resolve(library, "RemoveToast", exports.removeToast) &&
        Resolve(library, "RemoveToastsByTag", exports.removeToastsByTag) &&
        Resolve(library, "RemoveToastGroup", exports.removeToastGroup) &&
        Resolve(library, "RemoveAllToasts", exports.removeAllToasts) &&
        Resolve(library, "GetNotificationSetting", exports.getNotificationSetting) &&
        Resolve(library, "GetLastToastErrorText", exports.getLastToastErrorText))) {
    return false;
  }
  // Missing from a module older than progress bars: null, which the run
  // that needs it reports.
  exports.updateToastProgress =
      reinterpret_cast<decltype(exports.updateToastProgress)>(Symbol(library, "UpdateToastProgress"));
  return true;
}
