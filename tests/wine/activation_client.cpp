// The activation tests' client (activation_programs.h): what the system's
// notification platform does for a click, from a process of its own,
// through the class's local server and the registered proxy/stub.
#include "activation_programs.h"

#include <windows.h>

#include "notification_activation.h"

#include <cstdio>

namespace {

void Print(const char* what, HRESULT result, ULONGLONG ms) {
  std::printf("%s 0x%08lX %llums\n", what, static_cast<unsigned long>(result), ms);
  std::fflush(stdout);
}

} // namespace

int RunActivationClient() {
  const std::vector<std::wstring> words = CommandWords();
  if (words.size() < 5) {
    return 2;
  }
  CLSID clsid{};
  if (FAILED(CLSIDFromString(words[2].c_str(), &clsid))) {
    return 2;
  }
  const std::wstring appId = FromHex(std::string(words[3].begin(), words[3].end()));
  const std::wstring arguments = FromHex(std::string(words[4].begin(), words[4].end()));
  std::vector<std::wstring> texts;
  for (std::size_t at = 5; at < words.size(); ++at) {
    const std::string pair(words[at].begin(), words[at].end());
    const std::size_t colon = pair.find(':');
    texts.push_back(FromHex(pair.substr(0, colon)));
    texts.push_back(colon == std::string::npos ? std::wstring() : FromHex(pair.substr(colon + 1)));
  }
  // One entry more than needed: with no inputs the array is still not null,
  // which the interface's reference pointer requires.
  std::vector<NOTIFICATION_USER_INPUT_DATA> data(texts.size() / 2 + 1,
                                                 NOTIFICATION_USER_INPUT_DATA{L"", L""});
  for (std::size_t at = 0; at < texts.size() / 2; ++at) {
    data[at] = NOTIFICATION_USER_INPUT_DATA{texts[2 * at].c_str(), texts[2 * at + 1].c_str()};
  }

  const ComApartment apartment(COINIT_MULTITHREADED);
  if (FAILED(apartment.Result())) {
    return 3;
  }
  INotificationActivationCallback* callback = nullptr;
  ULONGLONG start = GetTickCount64();
  const HRESULT created =
      CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, __uuidof(INotificationActivationCallback),
                       reinterpret_cast<void**>(&callback));
  Print("created", created, GetTickCount64() - start);
  if (FAILED(created)) {
    return 1;
  }
  start = GetTickCount64();
  const HRESULT activated =
      callback->Activate(appId.c_str(), arguments.c_str(), data.data(), static_cast<ULONG>(texts.size() / 2));
  Print("activated", activated, GetTickCount64() - start);
  callback->Release();
  return activated == S_OK ? 0 : 1;
}
