// brevanote-toast's exit statuses; the help lists them.
#pragma once

enum ExitStatus : int {
  kDone = 0, // shown (and left up), removed, notifications enabled, or hidden when the wait ended
  kUsage = 2,
  kNoModule = 3,
  kInitializeFailed = 4,
  kShowFailed = 5,
  kNoService = 6,
  kDisabled = 7,
  kRemoveFailed = 8,
  kNotFound = 9, // --update-progress: no shown toast of that tag and group with a progress bar
  kActivated = 10,
  kDismissedByUser = 11,
  kFailed = 12,
  kTimedOut = 13,
  kHiddenByProgram = 14,
  kUpdateFailed = 15,
};
