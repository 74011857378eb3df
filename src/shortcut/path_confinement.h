// Whether a path below the Programs folder stays inside it: neither a ".."
// segment nor a link (a symbolic link, a junction) may lead out of it.
#pragma once

#include "platform/platform.h"

// Whether a segment of `path` from `start` on is "..". Both separators
// count.
bool HasClimbingSegment(const WideString& path, std::size_t start = 0);

// S_OK when no segment of `path` after its first `folderLength` characters
// that exists on the file system is a reparse point. A link found answers
// HRESULT_FROM_WIN32(ERROR_REPARSE_POINT_ENCOUNTERED); attributes that
// cannot be read, other than of a segment that does not exist, answer the
// platform's error. Segments past one that does not exist are not looked at.
HRESULT CheckNoLinkBelow(const WideString& path, std::size_t folderLength);
