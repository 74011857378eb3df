#include "icon_lookup.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

#if defined(_WIN32)
constexpr char kSeparators[] = "/\\:";
#else
constexpr char kSeparators[] = "/";
#endif

bool IsFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

#if !defined(_WIN32)
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// Where icon themes live, in the order they are searched.
std::vector<fs::path> BaseFolders() {
  std::vector<fs::path> folders;
  const std::string home = Environment("HOME");
  if (!home.empty()) {
    folders.push_back(fs::path(home) / ".icons");
  }
  // The base-directory rules ignore relative values.
  std::string dataHome = Environment("XDG_DATA_HOME");
  if (dataHome.rfind('/', 0) != 0) {
    dataHome.clear();
  }
  if (dataHome.empty() && !home.empty()) {
    dataHome = home + "/.local/share";
  }
  if (!dataHome.empty()) {
    folders.push_back(fs::path(dataHome) / "icons");
  }
  std::string dataDirs = Environment("XDG_DATA_DIRS");
  if (dataDirs.empty()) {
    dataDirs = "/usr/local/share:/usr/share";
  }
  for (std::size_t start = 0; start <= dataDirs.size();) {
    const std::size_t end = std::min(dataDirs.find(':', start), dataDirs.size());
    if (end > start && dataDirs[start] == '/') {
      folders.push_back(fs::path(dataDirs.substr(start, end - start)) / "icons");
    }
    start = end + 1;
  }
  return folders;
}

// The pixel size of a fixed-size folder ("48x48", "48x48@2"); 0 for
// "scalable", -1 for any other folder.
long SizeOf(const std::string& name) {
  if (name == "scalable") {
    return 0;
  }
  const std::size_t cross = name.find('x');
  if (cross == 0 || cross == std::string::npos) {
    return -1;
  }
  const std::string width = name.substr(0, cross);
  if (width.find_first_not_of("0123456789") != std::string::npos || width.size() > 5) {
    return -1;
  }
  return std::strtol(width.c_str(), nullptr, 10);
}

std::vector<fs::path> SubfoldersSorted(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code error;
  for (fs::directory_iterator each(folder, error), end; !error && each != end; each.increment(error)) {
    std::error_code kind;
    if (each->is_directory(kind)) {
      found.push_back(each->path());
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

// The theme's sizes from the largest down, then "scalable".
std::vector<fs::path> SizeFolders(const fs::path& theme) {
  std::vector<std::pair<long, fs::path>> sized;
  for (const fs::path& folder : SubfoldersSorted(theme)) {
    const long size = SizeOf(folder.filename().string());
    if (size >= 0) {
      sized.emplace_back(size == 0 ? -1 : size, folder);
    }
  }
  std::stable_sort(sized.begin(), sized.end(),
                   [](const auto& left, const auto& right) { return left.first > right.first; });
  std::vector<fs::path> folders;
  folders.reserve(sized.size());
  for (auto& each : sized) {
    folders.push_back(std::move(each.second));
  }
  return folders;
}

bool FindIn(const fs::path& folder, const std::string& name, const std::vector<const char*>& extensions,
            std::string& file) {
  for (const char* extension : extensions) {
    const fs::path candidate = folder / (name + extension);
    if (IsFile(candidate)) {
      file = candidate.string();
      return true;
    }
  }
  return false;
}

bool LookUpName(const std::string& name, std::string& file) {
  const std::vector<fs::path> bases = BaseFolders();
  for (const char* theme : {"hicolor", "Adwaita"}) {
    for (const fs::path& base : bases) {
      for (const fs::path& size : SizeFolders(base / theme)) {
        for (const fs::path& context : SubfoldersSorted(size)) {
          if (FindIn(context, name, {".png", ".svg"}, file)) {
            return true;
          }
        }
      }
    }
  }
  return FindIn("/usr/share/pixmaps", name, {".png", ".svg", ".xpm"}, file);
}
#endif

} // namespace

bool ResolveIcon(const std::string& value, std::string& file, std::string& why) {
  if (value.empty() || value.find_first_of(kSeparators) != std::string::npos || IsFile(fs::u8path(value))) {
    file = value;
    return true;
  }
#if defined(_WIN32)
  why = "--icon '" + value + "' is no file (icon theme names are looked up on Linux only)";
  return false;
#else
  if (LookUpName(value, file)) {
    return true;
  }
  why = "--icon '" + value + "' is no file, and no icon of that name is in the hicolor or Adwaita " +
        "theme or /usr/share/pixmaps";
  return false;
#endif
}
