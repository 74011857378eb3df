#include "activation_programs.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

std::string HexOf(const std::wstring& text) {
  std::string hex;
  for (const wchar_t unit : text) {
    char digits[5];
    std::snprintf(digits, sizeof(digits), "%04X", static_cast<unsigned>(unit));
    hex += digits;
  }
  return hex;
}

std::wstring FromHex(const std::string& hex) {
  std::wstring text;
  if (hex.size() % 4 != 0) {
    return text;
  }
  for (std::size_t at = 0; at < hex.size(); at += 4) {
    const std::string digits = hex.substr(at, 4);
    char* end = nullptr;
    const unsigned long unit = std::strtoul(digits.c_str(), &end, 16);
    if (end != digits.c_str() + 4) {
      return {};
    }
    text += static_cast<wchar_t>(unit);
  }
  return text;
}

std::vector<std::wstring> CommandWords() {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> result;
  if (words == nullptr) {
    return result;
  }
  for (int at = 0; at < count; ++at) {
    result.emplace_back(words[at]);
  }
  LocalFree(static_cast<HLOCAL>(words));
  return result;
}
