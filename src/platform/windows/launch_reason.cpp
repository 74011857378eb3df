#include "platform/launch_reason.h"

#include "platform/windows/windows_platform.h"

#include <cwchar>

bool LaunchedAsComServer() noexcept {
  const wchar_t* line = GetCommandLineW();
  if (line == nullptr) {
    return false;
  }
  // The last word, past any trailing blanks.
  std::size_t end = std::wcslen(line);
  while (end > 0 && (line[end - 1] == L' ' || line[end - 1] == L'\t')) {
    --end;
  }
  std::size_t start = end;
  while (start > 0 && line[start - 1] != L' ' && line[start - 1] != L'\t') {
    --start;
  }
  static constexpr wchar_t kWord[] = L"Embedding";
  constexpr std::size_t kLength = sizeof(kWord) / sizeof(kWord[0]) - 1;
  if (end - start != kLength + 1 || (line[start] != L'-' && line[start] != L'/')) {
    return false;
  }
  return _wcsnicmp(line + start + 1, kWord, kLength) == 0;
}
