// What brevanote-toast tells its user when a call of the module fails:
// the call, the step it was in, the code and what the code means there.
#pragma once

#include "brevanote.h"

#include <string>

// "0x" and eight upper-case hex digits.
std::string HexCode(BrevanoteHRESULT hr);

enum class ModuleCall { InitializeToasts, ShowToast };

// One line, without the program's prefix, e.g. "InitializeToasts failed
// with 0x80070003 (ERROR_PATH_NOT_FOUND) while writing the Start-menu
// shortcut: a folder on its path does not exist".
std::string FailureMessage(ModuleCall call, BrevanoteHRESULT hr);
