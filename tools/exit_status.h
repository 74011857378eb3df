// brevanote-toast's exit statuses; the help lists them.
#pragma once

enum ExitStatus : int {
  kDone = 0,        // shown (and left up), removed, notifications enabled, the wait's end (or with
                    // --status hidden when the bounded wait ended)
  kUsage = 1,       // a command line it cannot take, as notify-send's status for one
  kInvalidText = 2, // an argument that is not valid UTF-8 (UTF-16 on Windows)
  kNoModule = 3,
  kInitializeFailed = 4,
  kShowFailed = 5,
  kNoService = 6,
  kDisabled = 7,
  kRemoveFailed = 8,
  kNotFound = 9, // --update-progress: no shown toast of that tag and group with a progress bar
  // The fate, with --status only.
  kActivated = 10,
  kDismissedByUser = 11,
  kFailed = 12,
  kTimedOut = 13,
  kHiddenByProgram = 14,
  kUpdateFailed = 15,
};
