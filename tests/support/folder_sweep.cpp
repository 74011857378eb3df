#include "support/folder_sweep.h"

namespace standin {

Descriptor OpenFolder(int parent, const char* name) {
  return Descriptor(openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

namespace {

void RemoveEntry(int parent, const char* name, bool isFolder) {
  if (!isFolder) {
    static_cast<void>(unlinkat(parent, name, 0));
    return;
  }
  {
    const Descriptor folder = OpenFolder(parent, name);
    if (folder.Get() >= 0) {
      ForEachEntry(folder.Get(), [&](const char* child, bool childIsFolder) {
        RemoveEntry(folder.Get(), child, childIsFolder);
      });
    }
  }
  static_cast<void>(unlinkat(parent, name, AT_REMOVEDIR));
}

// False when `folder` itself could not be read.
bool Sweep(int folder, const std::string& path, const std::set<std::string>& kept) {
  return ForEachEntry(folder, [&](const char* name, bool isFolder) {
    const std::string child = path + "/" + name;
    if (isFolder && kept.count(child) > 0) {
      const Descriptor inner = OpenFolder(folder, name);
      if (inner.Get() >= 0 && Sweep(inner.Get(), child, kept)) {
        return;
      }
    }
    RemoveEntry(folder, name, isFolder);
  });
}

} // namespace

void SweepFolder(const std::string& folder, const std::set<std::string>& kept) {
  const Descriptor top = OpenFolder(AT_FDCWD, folder.c_str());
  if (top.Get() >= 0) {
    static_cast<void>(Sweep(top.Get(), folder, kept));
  }
}

} // namespace standin
