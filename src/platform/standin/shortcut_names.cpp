#include "platform/standin/shortcut_names.h"

#include "platform/standin/environment.h"
#include "platform/standin/module_singleton.h"
#include "platform/standin/registry.h"
#include "platform/standin/utf8.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <new>

namespace standin {
namespace {

struct Names {
  std::mutex mutex;
  std::map<std::string, std::string> byIdentity;
  // One initialization's: the identity and its desktop file.
  std::string entryAppId;
  std::string desktopEntry;
};

Names& TheNames() { return ModuleSingleton<Names>(); }

std::string FindInProgramsFolder(const std::string& appId) {
  const std::string wanted = "X-AppUserModel-ID=" + appId;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(ProgramsFolder(), error)) {
    if (entry.path().extension() != ".lnk") {
      continue;
    }
    std::ifstream file(entry.path());
    std::string line;
    while (std::getline(file, line)) {
      if (line == wanted) {
        return entry.path().stem().string();
      }
    }
  }
  return {};
}

} // namespace

void RememberShortcutName(const std::string& appId, const std::string& name) noexcept {
  Names& names = TheNames();
  try {
    const std::lock_guard<std::mutex> hold(names.mutex);
    names.byIdentity[appId] = name;
  } catch (const std::bad_alloc&) {
    // The name is looked up in the Programs folder instead.
  }
}

std::string ShortcutNameFor(const std::string& appId) {
  Names& names = TheNames();
  {
    const std::lock_guard<std::mutex> hold(names.mutex);
    const auto known = names.byIdentity.find(appId);
    if (known != names.byIdentity.end()) {
      return known->second;
    }
  }
  std::string name = FindInProgramsFolder(appId);
  if (!name.empty()) {
    const std::lock_guard<std::mutex> hold(names.mutex);
    names.byIdentity.emplace(appId, name);
  }
  return name;
}

namespace {

std::string RegisteredValue(const std::string& appId, const WCHAR* valueName) {
  const WideString value =
      UserRegistryString(WIDE("Software\\Classes\\AppUserModelId\\") + Widen(appId), valueName);
  return Narrow(value.data(), value.size());
}

} // namespace

std::string RegisteredDisplayName(const std::string& appId) {
  return RegisteredValue(appId, WIDE("DisplayName"));
}

std::string RegisteredIcon(const std::string& appId) { return RegisteredValue(appId, WIDE("IconUri")); }

void KeepDesktopEntry(const std::string& appId, const std::string& desktopEntry) {
  std::string keptId = desktopEntry.empty() ? std::string() : appId;
  std::string kept = desktopEntry;
  Names& names = TheNames();
  const std::lock_guard<std::mutex> hold(names.mutex);
  names.entryAppId.swap(keptId);
  names.desktopEntry.swap(kept);
}

std::string DesktopEntryFor(const std::string& appId) {
  Names& names = TheNames();
  const std::lock_guard<std::mutex> hold(names.mutex);
  return names.entryAppId == appId ? names.desktopEntry : std::string();
}

} // namespace standin
