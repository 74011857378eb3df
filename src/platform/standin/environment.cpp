// GetEnvironmentVariableW, GetCurrentProcess, K32GetModuleFileNameExW,
// DeleteFileW, GetFileAttributesW and the thread's last error, with the return rules of
// Windows.
#include "platform/standin/environment.h"

#include "platform/standin/module_singleton.h"
#include "platform/standin/native_files.h"
#include "platform/standin/observer.h"
#include "platform/standin/utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace standin {
namespace {

thread_local DWORD lastError = ERROR_SUCCESS;

struct Environment {
  std::mutex mutex;
  // By upper-cased name; an empty optional is a variable taken away.
  std::map<WideString, std::optional<WideString>> overrides;
  std::optional<WideString> executable;
};

Environment& TheEnvironment() { return ModuleSingleton<Environment>(); }

WideString FoldedName(const WideString& name) {
  WideString folded = name;
  for (WCHAR& unit : folded) {
    if (unit >= u'a' && unit <= u'z') {
      unit = static_cast<WCHAR>(unit - u'a' + u'A');
    }
  }
  return folded;
}

std::optional<WideString> LookUp(const WideString& name) {
  {
    Environment& environment = TheEnvironment();
    const std::lock_guard<std::mutex> hold(environment.mutex);
    const auto entry = environment.overrides.find(FoldedName(name));
    if (entry != environment.overrides.end()) {
      return entry->second;
    }
  }
  const std::string narrow = Narrow(name);
  if (const char* value = std::getenv(narrow.c_str()); value != nullptr) {
    return Widen(value);
  }
  if (FoldedName(name) == u"APPDATA") {
    if (std::string roaming = DefaultRoamingFolder(); !roaming.empty()) {
      return Widen(roaming);
    }
  }
  return std::nullopt;
}

WideString ExecutablePath() {
  {
    Environment& environment = TheEnvironment();
    const std::lock_guard<std::mutex> hold(environment.mutex);
    if (environment.executable) {
      return *environment.executable;
    }
  }
  std::error_code error;
  std::string path = fs::read_symlink("/proc/self/exe", error).string();
  if (error) {
    return {};
  }
  // Linux marks an executable replaced while it runs; Windows names the path.
  constexpr std::string_view kReplaced = " (deleted)";
  if (path.size() > kReplaced.size() &&
      path.compare(path.size() - kReplaced.size(), kReplaced.size(), kReplaced) == 0) {
    path.resize(path.size() - kReplaced.size());
  }
  return Widen(path);
}

// The Windows error for a native file operation's errno: a name missing in
// a folder that is missing as well is "path not found".
DWORD FileError(const std::string& path, int error) {
  if (error == ENOTDIR) {
    return ERROR_PATH_NOT_FOUND;
  }
  if (error == ENOENT) {
    const fs::path parent = fs::path(path).parent_path();
    std::error_code ignored;
    const bool folderExists = parent.empty() || fs::is_directory(parent, ignored);
    return folderExists ? static_cast<DWORD>(ERROR_FILE_NOT_FOUND) : static_cast<DWORD>(ERROR_PATH_NOT_FOUND);
  }
  return Win32ErrorOf(error);
}

// The pseudo handle of the current process, -1 as on Windows.
HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)); // NOLINT

} // namespace

void SetEnvironmentValue(const WideString& name, const WideString& value) {
  Environment& environment = TheEnvironment();
  const std::lock_guard<std::mutex> hold(environment.mutex);
  environment.overrides[FoldedName(name)] = value;
}

void RemoveEnvironmentValue(const WideString& name) {
  Environment& environment = TheEnvironment();
  const std::lock_guard<std::mutex> hold(environment.mutex);
  environment.overrides[FoldedName(name)] = std::nullopt;
}

WideString ExpandEnvironmentText(const WideString& text) {
  WideString expanded;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find(u'%', at);
    const std::size_t close = open == WideString::npos ? WideString::npos : text.find(u'%', open + 1);
    if (close == WideString::npos) {
      expanded.append(text, at, WideString::npos);
      break;
    }
    expanded.append(text, at, open - at);
    const std::optional<WideString> value = LookUp(text.substr(open + 1, close - open - 1));
    if (value && close > open + 1) {
      expanded += *value;
      at = close + 1;
    } else {
      // Not a variable: the first percent sign stays, the second may open one.
      expanded += u'%';
      at = open + 1;
    }
  }
  return expanded;
}

void ClearEnvironmentOverrides() {
  Environment& environment = TheEnvironment();
  const std::lock_guard<std::mutex> hold(environment.mutex);
  environment.overrides.clear();
}

std::string ProgramsFolderOf(const std::string& roamingFolder) {
  return roamingFolder + "/Microsoft/Windows/Start Menu/Programs";
}

std::string CreateProgramsFolder(const std::string& roamingFolder) {
  std::string programs = ProgramsFolderOf(roamingFolder);
  std::error_code ignored;
  fs::create_directories(programs, ignored);
  return programs;
}

std::string ProgramsFolder() {
  const std::optional<WideString> appData = LookUp(u"APPDATA");
  return appData ? ProgramsFolderOf(NativePath(appData->c_str())) : std::string();
}

std::string DefaultRoamingFolder() {
  const std::string session = SessionStateFolder();
  if (session.empty()) {
    return {};
  }
  std::string roaming = session + "/AppData/Roaming";
  CreateProgramsFolder(roaming);
  return roaming;
}

void SetExecutablePath(std::optional<WideString> path) {
  Environment& environment = TheEnvironment();
  const std::lock_guard<std::mutex> hold(environment.mutex);
  environment.executable = std::move(path);
}

} // namespace standin

DWORD GetLastError() { return standin::lastError; }
void SetLastError(DWORD code) { standin::lastError = code; }

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
  if (const HRESULT injected = standin::EnterCall("GetEnvironmentVariableW"); FAILED(injected)) {
    SetLastError(standin::Win32ErrorOfInjected(injected));
    return 0;
  }
  if (name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const auto value = standin::LookUp(name);
  if (!value) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  const auto length = static_cast<DWORD>(value->size());
  // Too small a buffer is left untouched; the answer is the size needed,
  // terminator included.
  if (buffer == nullptr || size <= length) {
    return length + 1;
  }
  std::copy(value->begin(), value->end(), buffer);
  buffer[length] = 0;
  return length;
}

HANDLE GetCurrentProcess() {
  static_cast<void>(standin::EnterCall("GetCurrentProcess")); // cannot fail
  return standin::kCurrentProcess;
}

namespace {

// What both file-name calls answer for the main executable.
DWORD CopyExecutablePath(LPWSTR fileName, DWORD size) {
  if (fileName == nullptr || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const WideString path = standin::ExecutablePath();
  if (path.empty()) {
    SetLastError(ERROR_GEN_FAILURE);
    return 0;
  }
  // A path that does not fit is cut short, terminated, and answered with
  // the buffer's size.
  if (path.size() >= size) {
    std::copy(path.begin(), path.begin() + (size - 1), fileName);
    fileName[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::copy(path.begin(), path.end(), fileName);
  fileName[path.size()] = 0;
  return static_cast<DWORD>(path.size());
}

} // namespace

DWORD K32GetModuleFileNameExW(HANDLE process, HMODULE module, LPWSTR fileName, DWORD size) {
  if (const HRESULT injected = standin::EnterCall("K32GetModuleFileNameExW"); FAILED(injected)) {
    SetLastError(standin::Win32ErrorOfInjected(injected));
    return 0;
  }
  if (process != standin::kCurrentProcess || module != nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return CopyExecutablePath(fileName, size);
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
  if (const HRESULT injected = standin::EnterCall("GetModuleFileNameW"); FAILED(injected)) {
    SetLastError(standin::Win32ErrorOfInjected(injected));
    return 0;
  }
  // Only the main executable: the module never asks for another.
  if (module != nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  return CopyExecutablePath(fileName, size);
}

BOOL DeleteFileW(LPCWSTR fileName) {
  if (const HRESULT injected = standin::EnterCall("DeleteFileW"); FAILED(injected)) {
    SetLastError(standin::Win32ErrorOfInjected(injected));
    return FALSE;
  }
  if (fileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string path = standin::NativePath(fileName);
  struct stat status {};
  if (lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED); // DeleteFileW never removes a folder
    return FALSE;
  }
  if (unlink(path.c_str()) != 0) {
    SetLastError(standin::FileError(path, errno));
    return FALSE;
  }
  return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR fileName) {
  if (const HRESULT injected = standin::EnterCall("GetFileAttributesW"); FAILED(injected)) {
    SetLastError(standin::Win32ErrorOfInjected(injected));
    return INVALID_FILE_ATTRIBUTES;
  }
  if (fileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  const std::string path = standin::NativePath(fileName);
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) {
    SetLastError(standin::FileError(path, errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  if (S_ISLNK(status.st_mode)) {
    // A link to a folder is a folder as well; a dangling one is a file.
    struct stat target {};
    const bool folder = stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
    return FILE_ATTRIBUTE_REPARSE_POINT | (folder ? FILE_ATTRIBUTE_DIRECTORY : 0);
  }
  return S_ISDIR(status.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

void GetSystemTimeAsFileTime(FILETIME* time) {
  // Unix time in 100-ns ticks, moved to the 1601 epoch.
  constexpr std::uint64_t kTicksFrom1601To1970 = 116444736000000000ull;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const std::uint64_t ticks = static_cast<std::uint64_t>(now.tv_sec) * 10000000ull +
                              static_cast<std::uint64_t>(now.tv_nsec) / 100u + kTicksFrom1601To1970;
  time->dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
  time->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}
