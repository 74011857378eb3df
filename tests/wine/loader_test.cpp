// What only a real loader shows: the export table, loading with nothing
// beside the DLL, unloading, and the ends of a process.
#include "host.h"

namespace {

TEST(LoaderTest, TheModuleLoadsAloneInItsFolderAndExportsUndecoratedNames) {
  WIN32_FIND_DATAW found{};
  const std::wstring folder = ModulePath().substr(0, ModulePath().find_last_of(L'\\') + 1);
  HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  std::vector<std::wstring> files;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      files.emplace_back(found.cFileName);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  EXPECT_EQ(files, std::vector<std::wstring>{L"Brevanote.dll"});

  LoadedModule module;
  ASSERT_TRUE(module.Loaded()) << "LoadLibraryW failed: " << GetLastError();
  EXPECT_TRUE(module.Get().Complete());
}

struct ChildCase {
  const wchar_t* scenario;
};

class ChildProcessTest : public ::testing::TestWithParam<ChildCase> {};

TEST_P(ChildProcessTest, EndsWithExitCodeZero) {
  std::string output;
  const DWORD exitCode = RunChild(GetParam().scenario, &output);
  EXPECT_EQ(exitCode, 0u) << output;
  std::printf("%s", output.c_str());
}

std::string NameOf(const ::testing::TestParamInfo<ChildCase>& info) {
  std::string name;
  for (const wchar_t* c = info.param.scenario; *c != 0; ++c) {
    if (*c != L'-') {
      name += static_cast<char>(*c);
    }
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Hosts, ChildProcessTest,
                         ::testing::Values(ChildCase{L"unload-cycles"}, ChildCase{L"late-event"},
                                           ChildCase{L"exit-with-toasts"}, ChildCase{L"exit-during-event"}),
                         NameOf);

} // namespace
