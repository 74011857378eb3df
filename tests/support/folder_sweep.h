// Emptying a folder down to a set of subfolders that stay, for the reset of
// a clean profile that the fuzzers pay on every input. Listings go through
// getdents64 into a buffer on the stack: the C library's directory streams
// allocate 32 KB a folder, which under AddressSanitizer cost more than the
// rest of the reset.
#pragma once

#include <set>
#include <string>

namespace standin {

// Removes everything below `folder` except the real folders (no links)
// named in `kept`, full paths as `folder` + "/" + name...; below a kept
// folder the same holds. A folder that cannot be listed goes whole.
void SweepFolder(const std::string& folder, const std::set<std::string>& kept);

} // namespace standin
