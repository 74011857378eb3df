// What the Wine suite's host is made of: the real Brevanote.dll reached only
// through LoadLibraryW and GetProcAddress, a recording ToastCallback, and
// the stand-in service's control surface.
#pragma once

#include "brevanote.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// This program's full path, and its folder with a trailing backslash.
std::wstring ProgramPath();
std::wstring ProgramFolder();
// Brevanote.dll, alone in a folder of its own.
std::wstring ModulePath();

// The exports, looked up by their undecorated names.
struct Exports {
  decltype(&::InitializeToasts) InitializeToasts = nullptr;
  decltype(&::UnInitializeToasts) UnInitializeToasts = nullptr;
  decltype(&::ShowToast) ShowToast = nullptr;
  decltype(&::HideToast) HideToast = nullptr;
  decltype(&::IsMetroMode) IsMetroMode = nullptr;
  // The second interface.
  decltype(&::InitializeToastsWithOptions) InitializeToastsWithOptions = nullptr;
  decltype(&::ShowToastWithContent) ShowToastWithContent = nullptr;
  decltype(&::RemoveToast) RemoveToast = nullptr;
  decltype(&::RemoveToastsByTag) RemoveToastsByTag = nullptr;
  decltype(&::RemoveToastGroup) RemoveToastGroup = nullptr;
  decltype(&::RemoveAllToasts) RemoveAllToasts = nullptr;
  decltype(&::GetNotificationSetting) GetNotificationSetting = nullptr;
  decltype(&::GetLastToastErrorText) GetLastToastErrorText = nullptr;
  decltype(&::IsLaunchedByToast) IsLaunchedByToast = nullptr;
  decltype(&::UpdateToastProgress) UpdateToastProgress = nullptr;
  bool Complete() const;
};

// One LoadLibraryW of the module, given back with FreeLibrary at the end.
class LoadedModule {
public:
  LoadedModule();
  ~LoadedModule();
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;
  LoadedModule(LoadedModule&&) = delete;
  LoadedModule& operator=(LoadedModule&&) = delete;

  bool Loaded() const { return module_ != nullptr; }
  const Exports& Get() const { return exports_; }
  // Gives the module back now; the destructor then does nothing.
  void Free();

private:
  HMODULE module_ = nullptr;
  Exports exports_;
};

// The host's settings root key, which its installer would have made; the
// module only opens it.
constexpr const wchar_t* kSettingsRootKey = BREVANOTE_SETTINGS_ROOT_KEY;
void EnsureSettingsRoot();

// Whether Brevanote.dll is mapped in this process.
bool ModuleMapped();

// A host callback that records every event with the thread it came on.
class RecordingHost final : public ToastCallback {
public:
  struct Event {
    ToastId id;
    int32_t kind;
    DWORD thread;
  };

  void OnToastEvent(ToastId id, int32_t kind) override;

  std::vector<Event> Events() const;
  // Runs inside OnToastEvent, after the event is recorded.
  void SetReaction(std::function<void(ToastId, int32_t)> reaction);

private:
  mutable std::mutex mutex_;
  std::vector<Event> events_;
  std::function<void(ToastId, int32_t)> reaction_;
};

// The stand-in service's texts, one entry a line.
std::vector<std::string> ScreenLog();
std::vector<std::string> CallLog();
std::vector<std::string> ArgumentLog();
std::vector<std::string> UnexpectedCalls();
std::size_t CountOf(const std::vector<std::string>& calls, const std::string& operation);

// Runs this program again with "--child <scenario>" and returns its exit
// code; its output goes to `output`.
DWORD RunChild(const std::wstring& scenario, std::string* output);
// Runs `program` with `words` after its quoted path the same way, ended
// after two minutes.
DWORD RunProgram(const std::wstring& program, const std::wstring& words, std::string* output);

// The fixture of every case that loads the module: a clean service before;
// after, the module torn down and given back, nothing alive in the service
// and no call the module must not make.
class HostTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  const Exports& Module() const { return module_->Get(); }
  void Initialize();

  std::unique_ptr<LoadedModule> module_;
  RecordingHost host_;
};
