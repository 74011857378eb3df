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
  } while (FindNextFileW(search, &found) != FALSE);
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

// An exception that escapes the host's OnToastEvent. On x64 the module
// catches it and the host goes on. On x86 each module's unwinder knows only
// the frames that module registered (DWARF-2 tables), so the host's runtime
// cannot unwind into the module's frames: it ends the process (abort, exit
// code 3), as the host notes say.
TEST(LoaderTest, AnExceptionEscapingOnToastEventStopsInTheModuleOnX64Only) {
  std::string output;
  const DWORD exitCode = RunChild(L"throwing-callback", &output);
#if defined(__i386__)
  EXPECT_EQ(exitCode, 3u) << output;
#else
  EXPECT_EQ(exitCode, 0u) << output;
#endif
}

INSTANTIATE_TEST_SUITE_P(Hosts, ChildProcessTest,
                         ::testing::Values(ChildCase{L"load-cycles"}, ChildCase{L"failing-initialize-cycles"},
                                           ChildCase{L"initialize-cycles"},
                                           ChildCase{L"show-without-apartment-cycles"},
                                           ChildCase{L"late-event"}, ChildCase{L"exit-with-toasts"},
                                           ChildCase{L"exit-during-event"}),
                         NameOf);

} // namespace
