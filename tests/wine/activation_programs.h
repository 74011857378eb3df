// The toast activator's programs of the Wine suite, modes of this same
// executable: a host that COM starts for the activator (or a test starts
// itself), and a client that calls the activator from another process. What
// they exchange goes as hex code units, so that every UTF-16 unit (a lone
// surrogate included) crosses command lines and logs unchanged.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// "--activation-host FOLDER CLSID [show LAUNCH] [linger|once] [-Embedding]":
// initializes with the activator CLSID (registering the class for the user
// with all its words but "once"), optionally shows a toast with the launch
// arguments LAUNCH, pumps its single-threaded apartment until one event
// arrives (at most 20 s) and writes what it saw, line by line, to
// FOLDER\host-<pid>.log; with "linger" it then uninitializes and stays 20 s
// more, so that a test can see that the class is no longer served by it;
// with "once" it uninitializes and exits as soon as it has initialized.
int RunActivationHost();

// "--activation-client CLSID AUMID ARGUMENTS [KEY:VALUE]...": creates the
// class as a local server and calls Activate with the hex-coded strings;
// prints "created 0x..." and "activated 0x..."; exit code 0 when both
// succeeded.
int RunActivationClient();

// The identity that the activation tests' hosts give.
constexpr const wchar_t* kActivationAppId = L"Brevanote.WineTests.Activator";

// Four hex digits for every UTF-16 code unit, and back ("" for malformed
// text).
std::string HexOf(const std::wstring& text);
std::wstring FromHex(const std::string& hex);

// This process's command line as words (CommandLineToArgvW's reading).
std::vector<std::wstring> CommandWords();

// A COM apartment of the calling thread for the object's lifetime.
class ComApartment {
public:
  explicit ComApartment(DWORD model) : result_(CoInitializeEx(nullptr, model)) {}
  ~ComApartment() {
    if (SUCCEEDED(result_)) {
      CoUninitialize();
    }
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ComApartment(ComApartment&&) = delete;
  ComApartment& operator=(ComApartment&&) = delete;

  HRESULT Result() const { return result_; }

private:
  HRESULT result_;
};
