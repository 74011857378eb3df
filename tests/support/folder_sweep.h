// Listing and emptying folders for the reset of a clean profile, which the
// fuzzers pay on every input, and for their checks of what an input wrote.
// Listings go through getdents64 into a buffer on the stack: the C
// library's directory streams allocate 32 KB a folder, which under
// AddressSanitizer cost more than the rest of the reset.
#pragma once

#include "platform/standin/native_files.h"

#include <cstddef>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace standin {

// The folder `name` below the open folder `parent` (AT_FDCWD: the current
// one), never through a link; negative when it cannot be opened.
Descriptor OpenFolder(int parent, const char* name);

// Calls visit(name, isFolder) for each entry of the open `folder` but "."
// and "..". Removing the entry just visited is allowed. False when the
// folder could not be read.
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

// Removes everything below `folder` except the real folders (no links)
// named in `kept`, full paths as `folder` + "/" + name...; below a kept
// folder the same holds. A folder that cannot be listed goes whole.
void SweepFolder(const std::string& folder, const std::set<std::string>& kept);

} // namespace standin
