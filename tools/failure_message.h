// What brevanote-toast tells its user when a call of the module fails:
// the call, the step it was in, the code and what the code means there.
#pragma once

#include "brevanote.h"

#include <string>

// One line on stderr: "brevanote-toast: " and the message.
void PrintFailure(const std::string& message);

// "0x" and eight upper-case hex digits.
std::string HexCode(BrevanoteHRESULT hr);

// What the platform itself says of the code, as " (system: TEXT)", on
// Windows; empty where it has no text for it, and on Linux.
std::string PlatformText(BrevanoteHRESULT hr);

enum class ModuleCall {
  InitializeToastsWithOptions,
  ShowToastWithContent,
  RemoveToastsByTag,
  RemoveToastGroup,
  RemoveAllToasts,
  GetNotificationSetting,
  UpdateToastProgress
};

// What the platform or the notification server said of the calling
// thread's last failing call of the module (GetLastToastErrorText), as
// UTF-8, or the system's message for the code after "system: " when they
// said nothing; empty when there is neither. Asked right after the failing
// call: the module's next call forgets it.
std::string ModuleErrorText(decltype(&GetLastToastErrorText) getLastToastErrorText);

// One line, without the program's prefix, e.g. "InitializeToastsWithOptions
// failed with 0x80070003 (ERROR_PATH_NOT_FOUND) while writing the
// Start-menu shortcut: a folder on its path does not exist", then ": " and
// the platform's own words when there are any (the system's text for the
// code, from the module's text or the system's own, comes last in
// parentheses, once), e.g. "ShowToastWithContent
// failed with 0x800710E0 (ERROR_REQUEST_REFUSED) while showing the toast:
// the notification server refused the toast:
// org.freedesktop.Notifications.Error.Refused: too many toasts".
std::string FailureMessage(ModuleCall call, BrevanoteHRESULT hr, const std::string& platformWords = {});

// The code of a Failed event: "0x80070426 (ERROR_SERVICE_NOT_ACTIVE): no
// notification server answered".
std::string EventFailure(BrevanoteHRESULT hr);

// Whether the code says that there is no notification service to show a
// toast at all.
bool MeansNoService(BrevanoteHRESULT hr);
