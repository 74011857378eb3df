#include "shortcut/path_confinement.h"

#include "brevanote.h"

namespace {

bool IsSeparator(WCHAR unit) { return unit == WIDE('\\') || unit == WIDE('/'); }

} // namespace

bool HasClimbingSegment(const WideString& path, std::size_t start) {
  std::size_t segment = start;
  for (std::size_t at = start; at <= path.size(); ++at) {
    if (at == path.size() || IsSeparator(path[at])) {
      if (at - segment == 2 && path[segment] == WIDE('.') && path[segment + 1] == WIDE('.')) {
        return true;
      }
      segment = at + 1;
    }
  }
  return false;
}

HRESULT CheckNoLinkBelow(const WideString& path, std::size_t folderLength) {
  // Each segment in turn, from the folder down: the attributes of a link
  // are its own, not its target's, so a link anywhere on the way shows.
  for (std::size_t at = folderLength; at <= path.size(); ++at) {
    if (at != path.size() && !IsSeparator(path[at])) {
      continue;
    }
    if (at == folderLength || IsSeparator(path[at - 1])) {
      continue; // an empty segment names nothing new
    }
    const WideString prefix = path.substr(0, at);
    const DWORD attributes = GetFileAttributesW(prefix.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        return S_OK; // nothing below a missing segment exists either
      }
      return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      // The platform's answer when a path meets a reparse point that it
      // may not pass (MinGW's headers lack the name).
      return BREVANOTE_ERROR_REPARSE_POINT_ENCOUNTERED;
    }
  }
  return S_OK;
}
