// The stand-in registry: RegOpenKeyW, RegCreateKeyExW, RegSetValueExW,
// RegGetValueW and RegCloseKey over the files described in registry.h,
// with the results, access checks and string rules of Windows.
#include "platform/standin/registry.h"

#include "platform/standin/environment.h"
#include "platform/standin/module_singleton.h"

#include "platform/standin/native_files.h"
#include "platform/standin/observer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <set>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

struct HKEY__ {
  std::string folder;
  REGSAM access;
};

namespace standin {
namespace {

constexpr char kHiveFolder[] = "HKEY_CURRENT_USER";
constexpr char kValuePrefix = '=';
constexpr std::size_t kTypeBytes = 4;
// The largest value the standard hive format holds.
constexpr std::size_t kMaxValueBytes = std::size_t{1024} * 1024;

constexpr DWORD kRegistryCorrupt = 1015;   // ERROR_REGISTRY_CORRUPT
constexpr DWORD kRegistryIoFailed = 1016;  // ERROR_REGISTRY_IO_FAILED
constexpr DWORD kNoSystemResources = 1450; // ERROR_NO_SYSTEM_RESOURCES

struct Registry {
  std::mutex mutex;
  std::string folder; // empty: the default
  std::set<HKEY> open;
};

Registry& TheRegistry() { return ModuleSingleton<Registry>(); }

std::string DefaultRegistryFolder() {
  if (const char* folder = std::getenv("BREVANOTE_REGISTRY_DIR"); folder != nullptr && folder[0] != 0) {
    return folder;
  }
  const std::string session = SessionStateFolder();
  return session.empty() ? std::string() : session + "/registry";
}

// Paths are plain strings joined with '/': every key's folder is built
// anew on each call, and a std::filesystem::path allocates for each of its
// parts. The encoded names hold no '/', so a join never climbs or restarts.
std::string Join(const std::string& folder, const std::string& name) {
  std::string joined;
  joined.reserve(folder.size() + 1 + name.size());
  joined += folder;
  if (joined.empty() || joined.back() != '/') {
    joined += '/';
  }
  joined += name;
  return joined;
}

bool IsKey(const std::string& folder) {
  struct stat status {};
  return stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Empty when there is no registry folder to keep it in.
std::string HiveFolder() {
  const std::string registryFolder = RegistryFolder();
  if (registryFolder.empty()) {
    return {};
  }
  std::string hive = Join(registryFolder, kHiveFolder);
  if (!IsKey(hive)) {
    std::error_code ignored;
    fs::create_directories(hive, ignored); // the user's hive always exists
  }
  return hive;
}

std::string EncodeName(const WCHAR* name, std::size_t length) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (std::size_t at = 0; at < length; ++at) {
    WCHAR unit = name[at];
    if (unit >= u'A' && unit <= u'Z') {
      unit = static_cast<WCHAR>(unit - u'A' + u'a');
    }
    if ((unit >= u'a' && unit <= u'z') || (unit >= u'0' && unit <= u'9') || unit == u' ' || unit == u'-' ||
        unit == u'_') {
      encoded += static_cast<char>(unit);
    } else {
      encoded += '%';
      for (int shift = 12; shift >= 0; shift -= 4) {
        encoded += kHex[(unit >> shift) & 0xF];
      }
    }
  }
  return encoded;
}

// The folder of `subKey` below `base`; nothing when the path is malformed.
std::optional<std::string> KeyFolder(const std::string& base, LPCWSTR subKey) {
  std::string folder = base;
  if (subKey == nullptr || subKey[0] == 0) {
    return folder;
  }
  if (subKey[0] == u'\\') {
    return std::nullopt;
  }
  const std::size_t length = std::char_traits<WCHAR>::length(subKey);
  std::size_t start = 0;
  for (std::size_t at = 0; at <= length; ++at) {
    if (at == length || subKey[at] == u'\\') {
      if (at > start) {
        folder = Join(folder, EncodeName(subKey + start, at - start));
      }
      start = at + 1;
    }
  }
  return folder;
}

std::string ValueFile(const std::string& keyFolder, LPCWSTR valueName) {
  const std::size_t length = valueName == nullptr ? 0 : std::char_traits<WCHAR>::length(valueName);
  return Join(keyFolder, kValuePrefix + EncodeName(valueName, length));
}

// Reads the value stored in `file`. Only a regular file of at most the
// type and kMaxValueBytes of data is a value; anything else in its place
// (a folder, a FIFO, a device, a link) is a damaged hive, as is a file
// too short or too long to be one.
DWORD LoadValue(const std::string& file, RegistryValue& value) {
  // Never blocks (a FIFO), never follows a link out of the registry.
  const Descriptor handle(open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  if (handle.Get() < 0) {
    switch (errno) {
    case ENOENT:
    case ENOTDIR:
      return ERROR_FILE_NOT_FOUND;
    case ELOOP:
      return kRegistryCorrupt;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    default:
      return kRegistryIoFailed;
    }
  }
  struct stat status {};
  if (fstat(handle.Get(), &status) != 0) {
    return kRegistryIoFailed;
  }
  constexpr std::size_t kMaxFileBytes = kTypeBytes + kMaxValueBytes;
  if (!S_ISREG(status.st_mode) || status.st_size < static_cast<off_t>(kTypeBytes) ||
      status.st_size > static_cast<off_t>(kMaxFileBytes)) {
    return kRegistryCorrupt;
  }
  // One byte more than a value may have tells a file that grew meanwhile.
  std::vector<BYTE> bytes(static_cast<std::size_t>(status.st_size) + 1);
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t step = read(handle.Get(), bytes.data() + filled, bytes.size() - filled);
    if (step < 0 && errno == EINTR) {
      continue;
    }
    if (step < 0) {
      return kRegistryIoFailed;
    }
    if (step == 0) {
      break;
    }
    filled += static_cast<std::size_t>(step);
    if (filled > kMaxFileBytes) {
      return kRegistryCorrupt;
    }
  }
  if (filled < kTypeBytes) {
    return kRegistryCorrupt;
  }
  value.type = 0;
  for (std::size_t at = kTypeBytes; at-- > 0;) {
    value.type = (value.type << 8) | bytes[at];
  }
  value.data.assign(bytes.begin() + kTypeBytes, bytes.begin() + static_cast<std::ptrdiff_t>(filled));
  return ERROR_SUCCESS;
}

DWORD StoreValue(const std::string& file, DWORD type, const BYTE* data, std::size_t size) {
  if (size > kMaxValueBytes) {
    return kNoSystemResources; // the hive has no room for it
  }
  std::string contents;
  for (std::size_t at = 0; at < kTypeBytes; ++at) {
    contents += static_cast<char>((type >> (8 * at)) & 0xFF);
  }
  if (size > 0) {
    contents.append(reinterpret_cast<const char*>(data), size);
  }
  return ReplaceFile(file, contents);
}

// The folder and access of an open key, or nothing for an unknown handle.
std::optional<HKEY__> Resolve(HKEY key) {
  if (key == HKEY_CURRENT_USER) {
    std::string hive = HiveFolder();
    if (hive.empty()) {
      return std::nullopt;
    }
    return HKEY__{std::move(hive), KEY_ALL_ACCESS};
  }
  Registry& registry = TheRegistry();
  const std::lock_guard<std::mutex> hold(registry.mutex);
  if (registry.open.count(key) == 0) {
    return std::nullopt;
  }
  return *key;
}

HKEY NewHandle(std::string folder, REGSAM access) {
  auto* key = new HKEY__{std::move(folder), access};
  Registry& registry = TheRegistry();
  {
    const std::lock_guard<std::mutex> hold(registry.mutex);
    registry.open.insert(key);
  }
  Count(Counter::Keys, +1);
  return key;
}

// The RRF_RT_ bit that admits a value type.
DWORD RestrictionBitOf(DWORD type) {
  switch (type) {
  case REG_NONE:
    return RRF_RT_REG_NONE;
  case REG_SZ:
    return RRF_RT_REG_SZ;
  case REG_EXPAND_SZ:
    return RRF_RT_REG_EXPAND_SZ;
  case REG_BINARY:
    return RRF_RT_REG_BINARY;
  case REG_DWORD:
    return RRF_RT_REG_DWORD;
  case REG_MULTI_SZ:
    return RRF_RT_REG_MULTI_SZ;
  case REG_QWORD:
    return RRF_RT_REG_QWORD;
  default:
    return 0;
  }
}

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// The folder of a key path that a test names.
std::string TestKeyFolder(const WideString& keyPath) {
  const auto folder = KeyFolder(HiveFolder(), keyPath.c_str());
  if (!folder) {
    throw std::invalid_argument("a registry key path must not begin with a backslash");
  }
  return *folder;
}

} // namespace

std::string RegistryFolder() {
  Registry& registry = TheRegistry();
  {
    const std::lock_guard<std::mutex> hold(registry.mutex);
    if (!registry.folder.empty()) {
      return registry.folder;
    }
  }
  return DefaultRegistryFolder();
}

void SetRegistryFolder(const std::string& folder) {
  Registry& registry = TheRegistry();
  const std::lock_guard<std::mutex> hold(registry.mutex);
  registry.folder = folder;
}

void CreateRegistryKey(const WideString& keyPath) {
  std::error_code ignored;
  fs::create_directories(TestKeyFolder(keyPath), ignored);
}

bool RegistryKeyExists(const WideString& keyPath) { return IsKey(TestKeyFolder(keyPath)); }

void DeleteRegistryKey(const WideString& keyPath) {
  std::error_code ignored;
  fs::remove_all(TestKeyFolder(keyPath), ignored);
}

void WriteRegistryValue(const WideString& keyPath, const WideString& valueName, const RegistryValue& value) {
  CreateRegistryKey(keyPath);
  static_cast<void>(StoreValue(ValueFile(TestKeyFolder(keyPath), valueName.c_str()), value.type,
                               value.data.data(), value.data.size()));
}

std::optional<RegistryValue> ReadRegistryValue(const WideString& keyPath, const WideString& valueName) {
  RegistryValue value;
  if (LoadValue(ValueFile(TestKeyFolder(keyPath), valueName.c_str()), value) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}

WideString UserRegistryString(const WideString& keyPath, const WideString& valueName) {
  RegistryValue value;
  if (LoadValue(ValueFile(TestKeyFolder(keyPath), valueName.c_str()), value) != ERROR_SUCCESS ||
      (value.type != REG_SZ && value.type != REG_EXPAND_SZ)) {
    return {};
  }
  WideString text(value.data.size() / sizeof(WCHAR), 0);
  std::memcpy(text.data(), value.data.data(), text.size() * sizeof(WCHAR));
  text.erase(std::min(text.find(WCHAR{0}), text.size()));
  return text;
}

std::vector<BYTE> StringBytes(const WideString& text, bool withTerminator) {
  std::vector<BYTE> bytes;
  for (const WCHAR unit : text) {
    bytes.push_back(static_cast<BYTE>(unit & 0xFF));
    bytes.push_back(static_cast<BYTE>(unit >> 8));
  }
  if (withTerminator) {
    bytes.insert(bytes.end(), {0, 0});
  }
  return bytes;
}

} // namespace standin

using standin::EnterCall;
using standin::Win32ErrorOfInjected;

LSTATUS RegOpenKeyW(HKEY key, LPCWSTR subKey, PHKEY result) {
  if (const HRESULT injected = EnterCall("RegOpenKeyW"); FAILED(injected)) {
    return static_cast<LSTATUS>(Win32ErrorOfInjected(injected));
  }
  if (result == nullptr) {
    return ERROR_INVALID_PARAMETER;
  }
  *result = nullptr;
  const auto parent = standin::Resolve(key);
  if (!parent) {
    return ERROR_INVALID_HANDLE;
  }
  const auto folder = standin::KeyFolder(parent->folder, subKey);
  if (!folder) {
    return ERROR_BAD_PATHNAME;
  }
  // Opens only: an absent key is not created.
  if (!standin::IsKey(*folder)) {
    return ERROR_FILE_NOT_FOUND;
  }
  *result = standin::NewHandle(*folder, KEY_ALL_ACCESS);
  return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR /*keyClass*/, DWORD /*options*/,
                        REGSAM access, LPSECURITY_ATTRIBUTES /*security*/, PHKEY result,
                        LPDWORD disposition) {
  if (const HRESULT injected = EnterCall("RegCreateKeyExW"); FAILED(injected)) {
    return static_cast<LSTATUS>(Win32ErrorOfInjected(injected));
  }
  if (result == nullptr || subKey == nullptr || reserved != 0) {
    return ERROR_INVALID_PARAMETER;
  }
  *result = nullptr;
  const auto parent = standin::Resolve(key);
  if (!parent) {
    return ERROR_INVALID_HANDLE;
  }
  if (!standin::IsKey(parent->folder)) {
    return ERROR_FILE_NOT_FOUND; // the parent key was deleted meanwhile
  }
  const auto folder = standin::KeyFolder(parent->folder, subKey);
  if (!folder) {
    return ERROR_BAD_PATHNAME;
  }
  DWORD outcome = REG_OPENED_EXISTING_KEY;
  if (!standin::IsKey(*folder)) {
    if ((parent->access & KEY_CREATE_SUB_KEY) == 0) {
      return ERROR_ACCESS_DENIED;
    }
    std::error_code error;
    fs::create_directories(*folder, error);
    if (error) {
      return static_cast<LSTATUS>(standin::Win32ErrorOf(error.value()));
    }
    outcome = REG_CREATED_NEW_KEY;
  }
  *result = standin::NewHandle(*folder, access);
  if (disposition != nullptr) {
    *disposition = outcome;
  }
  return ERROR_SUCCESS;
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD size) {
  if (const HRESULT injected = EnterCall("RegSetValueExW"); FAILED(injected)) {
    return static_cast<LSTATUS>(Win32ErrorOfInjected(injected));
  }
  if (reserved != 0) {
    return ERROR_INVALID_PARAMETER;
  }
  if (data == nullptr && size != 0) {
    return 998; // ERROR_NOACCESS
  }
  const auto target = standin::Resolve(key);
  if (!target) {
    return ERROR_INVALID_HANDLE;
  }
  if ((target->access & KEY_SET_VALUE) == 0) {
    return ERROR_ACCESS_DENIED;
  }
  if (!standin::IsKey(target->folder)) {
    return 1018; // ERROR_KEY_DELETED
  }
  return static_cast<LSTATUS>(
      standin::StoreValue(standin::ValueFile(target->folder, valueName), type, data, size));
}

LSTATUS RegGetValueW(HKEY key, LPCWSTR subKey, LPCWSTR valueName, DWORD flags, LPDWORD type, PVOID data,
                     LPDWORD size) {
  if (const HRESULT injected = EnterCall("RegGetValueW"); FAILED(injected)) {
    return static_cast<LSTATUS>(Win32ErrorOfInjected(injected));
  }
  if ((data != nullptr && size == nullptr) || (flags & RRF_RT_ANY) == 0) {
    return ERROR_INVALID_PARAMETER;
  }
  const auto parent = standin::Resolve(key);
  if (!parent) {
    return ERROR_INVALID_HANDLE;
  }
  const bool ownKey = subKey == nullptr || subKey[0] == 0;
  if (ownKey && (parent->access & KEY_QUERY_VALUE) == 0) {
    return ERROR_ACCESS_DENIED;
  }
  const auto folder = standin::KeyFolder(parent->folder, subKey);
  if (!folder) {
    return ERROR_BAD_PATHNAME;
  }
  if (!standin::IsKey(*folder)) {
    return ERROR_FILE_NOT_FOUND;
  }
  standin::RegistryValue value;
  if (const DWORD loaded = standin::LoadValue(standin::ValueFile(*folder, valueName), value);
      loaded != ERROR_SUCCESS) {
    return static_cast<LSTATUS>(loaded);
  }

  // A string that lacks its terminating zero is handed out with one added,
  // and its size counts it.
  std::vector<BYTE> delivered = value.data;
  DWORD deliveredType = value.type;
  // Unless told not to, Windows expands an expandable string and hands it
  // out as a plain one, so the string restriction accepts it.
  if (value.type == REG_EXPAND_SZ && (flags & RRF_NOEXPAND) == 0) {
    WideString text;
    for (std::size_t at = 0; at + 1 < delivered.size(); at += 2) {
      const auto unit = static_cast<WCHAR>(delivered[at] | (delivered[at + 1] << 8));
      if (unit == 0) {
        break;
      }
      text += unit;
    }
    delivered = standin::StringBytes(standin::ExpandEnvironmentText(text));
    deliveredType = REG_SZ;
  }
  if (standin::IsStringType(deliveredType) && !delivered.empty()) {
    const std::size_t bytes = delivered.size();
    const bool terminated =
        bytes >= 2 && bytes % 2 == 0 && delivered[bytes - 1] == 0 && delivered[bytes - 2] == 0;
    if (!terminated) {
      delivered.insert(delivered.end(), {0, 0});
    }
  }
  const auto needed = static_cast<DWORD>(delivered.size());

  if ((flags & RRF_RT_ANY) != RRF_RT_ANY && (flags & standin::RestrictionBitOf(deliveredType)) == 0) {
    if (size != nullptr) {
      *size = needed;
    }
    return ERROR_UNSUPPORTED_TYPE;
  }
  if (type != nullptr) {
    *type = deliveredType;
  }
  if (data == nullptr) {
    if (size != nullptr) {
      *size = needed;
    }
    return ERROR_SUCCESS;
  }
  if (*size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  std::copy(delivered.begin(), delivered.end(), static_cast<BYTE*>(data));
  *size = needed;
  return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key) {
  // Logged, never failed: a close that did not close would only leak.
  static_cast<void>(EnterCall("RegCloseKey"));
  if (key == HKEY_CURRENT_USER) {
    return ERROR_SUCCESS;
  }
  standin::Registry& registry = standin::TheRegistry();
  {
    const std::lock_guard<std::mutex> hold(registry.mutex);
    if (registry.open.erase(key) == 0) {
      return ERROR_INVALID_HANDLE;
    }
  }
  delete key;
  standin::Count(standin::Counter::Keys, -1);
  return ERROR_SUCCESS;
}
