#include "platform/standin/native_files.h"

#include "platform/standin/utf8.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace standin {

std::string NativePath(PCWSTR path) {
  std::string native = Narrow(path, std::char_traits<WCHAR>::length(path));
  for (char& unit : native) {
    if (unit == '\\') {
      unit = '/';
    }
  }
  return native;
}

DWORD Win32ErrorOf(int nativeError) {
  switch (nativeError) {
  case 0:
    return ERROR_SUCCESS;
  case ENOENT:
    return ERROR_FILE_NOT_FOUND;
  case ENOTDIR:
    return ERROR_PATH_NOT_FOUND;
  case EACCES:
  case EPERM:
  case EISDIR:
  case EROFS:
    return ERROR_ACCESS_DENIED;
  case ENOSPC:
    return ERROR_DISK_FULL;
  case ENAMETOOLONG:
    return ERROR_BAD_PATHNAME;
  default:
    return ERROR_GEN_FAILURE;
  }
}

DWORD Win32ErrorOfInjected(HRESULT injected) {
  const auto bits = static_cast<std::uint32_t>(injected);
  if ((bits & 0xFFFF0000u) == 0x80070000u) {
    return bits & 0xFFFFu;
  }
  return bits;
}

DWORD ReplaceFile(const std::string& path, const std::string& contents, unsigned mode,
                  Durability durability) {
  static std::atomic<unsigned> serial{0};
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  const std::string temporary =
      folder + "/.replace." + std::to_string(getpid()) + "." + std::to_string(serial.fetch_add(1));

  const int file =
      open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
  if (file < 0) {
    // The folder itself is missing: the platform's "path not found".
    return errno == ENOENT ? static_cast<DWORD>(ERROR_PATH_NOT_FOUND) : Win32ErrorOf(errno);
  }
  std::size_t written = 0;
  int failure = 0;
  while (written < contents.size()) {
    const ssize_t step = write(file, contents.data() + written, contents.size() - written);
    if (step < 0) {
      if (errno == EINTR) {
        continue;
      }
      failure = errno;
      break;
    }
    written += static_cast<std::size_t>(step);
  }
  if (failure == 0 && durability == Durability::Synced && fsync(file) != 0) {
    failure = errno;
  }
  if (close(file) != 0 && failure == 0) {
    failure = errno;
  }
  if (failure == 0 && rename(temporary.c_str(), path.c_str()) != 0) {
    failure = errno;
  }
  if (failure != 0) {
    unlink(temporary.c_str());
    return Win32ErrorOf(failure);
  }
  return ERROR_SUCCESS;
}

bool HoldsExactly(const std::string& path, const std::string& contents) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (file < 0) {
    return false;
  }
  const Descriptor held(file);
  struct stat status {};
  if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<std::uint64_t>(status.st_size) != contents.size()) {
    return false;
  }
  std::string read(contents.size(), '\0');
  std::size_t done = 0;
  while (done < read.size()) {
    const ssize_t step = ::read(file, &read[done], read.size() - done);
    if (step < 0 && errno == EINTR) {
      continue;
    }
    if (step <= 0) {
      return false;
    }
    done += static_cast<std::size_t>(step);
  }
  return read == contents;
}

Descriptor::~Descriptor() {
  if (descriptor_ >= 0) {
    close(descriptor_);
  }
}

std::string SessionStateFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string folder = runtime != nullptr && runtime[0] == '/'
                           ? std::string(runtime) + "/brevanote"
                           : "/tmp/brevanote-" + std::to_string(geteuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return {};
  }
  struct stat status {};
  if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid() ||
      (status.st_mode & 077) != 0) {
    return {};
  }
  return folder;
}

} // namespace standin
