// The stand-in environment, process and file operations: what
// GetEnvironmentVariableW, K32GetModuleFileNameExW and DeleteFileW answer.
#pragma once

#include "platform/platform.h"

#include <optional>
#include <string>

namespace standin {

// GetEnvironmentVariableW answers these in place of the process
// environment, so that tests stay independent of it and of one another.
// Names ignore ASCII letter case, as on Windows.
void SetEnvironmentValue(const WideString& name, const WideString& value);
// Absent, whatever the process environment holds.
void RemoveEnvironmentValue(const WideString& name);
// Back to the process environment.
void ClearEnvironmentOverrides();

// Each %NAME% of a defined variable replaced by its value, as Windows
// expands a REG_EXPAND_SZ value; an undefined one stays as it stands.
WideString ExpandEnvironmentText(const WideString& text);

// What "APPDATA" is when neither an override nor the process environment
// has it: AppData/Roaming in the session's state folder (native_files.h),
// created with the Start Menu Programs folder that every Windows profile
// has. The shortcut in it only matters to the module, which writes it anew
// at the first initialization of each session. Empty without a state
// folder: "APPDATA" is then absent.
std::string DefaultRoamingFolder();

// The Start Menu Programs folder below a roaming folder.
std::string ProgramsFolderOf(const std::string& roamingFolder);
// The same, created.
std::string CreateProgramsFolder(const std::string& roamingFolder);
// The Programs folder of the "APPDATA" that GetEnvironmentVariableW
// answers, as a native path; looked up without a call of it.
std::string ProgramsFolder();

// The main executable's path as K32GetModuleFileNameExW reports it;
// nothing: the real one, from /proc/self/exe.
void SetExecutablePath(std::optional<WideString> path);

} // namespace standin
