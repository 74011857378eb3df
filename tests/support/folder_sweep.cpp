#include "support/folder_sweep.h"

#include "platform/standin/native_files.h"

#include <cstddef>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace standin {
namespace {

Descriptor OpenFolder(int parent, const char* name) {
  return Descriptor(openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Calls visit(name, isFolder) for each entry but "." and "..". Removing the
// entry just visited is allowed. False when the folder could not be read.
template <class Visit> bool ForEachEntry(int folder, const Visit& visit) {
  alignas(dirent64) char buffer[4096];
  for (;;) {
    const long got = syscall(SYS_getdents64, folder, buffer, sizeof buffer);
    if (got <= 0) {
      return got == 0;
    }
    for (long at = 0; at < got;) {
      dirent64 entry{};
      std::memcpy(&entry, buffer + at, offsetof(dirent64, d_name));
      const char* name = buffer + at + offsetof(dirent64, d_name);
      at += entry.d_reclen;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
        continue;
      }
      bool isFolder = entry.d_type == DT_DIR;
      if (entry.d_type == DT_UNKNOWN) {
        struct stat status {};
        isFolder = fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
      }
      visit(name, isFolder);
    }
  }
}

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
