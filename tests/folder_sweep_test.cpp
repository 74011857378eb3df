// The sweep behind every reset of a clean profile: what a run added goes,
// the kept folders stay, and nothing is followed out of the profile, since
// the fuzzers plant links that lead outside.
#include "support/clean_profile.h"
#include "support/folder_sweep.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

void WriteFile(const std::string& path) { std::ofstream(path) << "x"; }

std::set<std::string> EverythingBelow(const std::string& folder) {
  std::set<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    found.insert(entry.path().string());
  }
  return found;
}

TEST(FolderSweepTest, LeavesOnlyTheKeptFoldersAndNeverFollowsALink) {
  const std::string root = standin::MakeTemporaryFolder("brevanote-sweep");
  ASSERT_FALSE(root.empty());
  const std::string top = root + "/profile";
  const std::string outside = root + "/outside";
  fs::create_directories(top + "/a/b/c");
  fs::create_directories(top + "/a/added/deeper");
  fs::create_directories(outside + "/folder");
  WriteFile(top + "/a/b/value");
  WriteFile(top + "/a/added/deeper/value");
  WriteFile(top + "/added.lnk");
  WriteFile(top + "/kept-name-on-a-file");
  WriteFile(outside + "/victim.txt");
  fs::create_directory_symlink(outside, top + "/a/b/c/link-out");
  fs::create_directory_symlink(outside, top + "/kept-name-on-a-link");

  standin::SweepFolder(top, {top + "/a", top + "/a/b", top + "/a/b/c", top + "/kept-name-on-a-file",
                             top + "/kept-name-on-a-link"});

  EXPECT_EQ(EverythingBelow(top), (std::set<std::string>{top + "/a", top + "/a/b", top + "/a/b/c"}));
  EXPECT_EQ(EverythingBelow(outside), (std::set<std::string>{outside + "/folder", outside + "/victim.txt"}));
  fs::remove_all(root);
}

} // namespace
