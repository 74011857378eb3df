#include "failure_message.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "text/utf.h"

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace {

// One line without the closing full stop: the system's texts end in one and
// a line break, and a server's words may hold line breaks.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') {
      c = ' ';
    }
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  return text;
}

// What the platform itself says of the code, as one line; empty on Linux.
std::string SystemText(BrevanoteHRESULT hr) {
#if defined(_WIN32)
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out;
  if (length != 0 && text != nullptr) {
    static_cast<void>(utf::ToUtf8(text, length, out, utf::Invalid::Replace));
  }
  if (text != nullptr) {
    LocalFree(text);
  }
  return OneLine(std::move(out));
#else
  static_cast<void>(hr);
  return {};
#endif
}

// Before the module's text when it is the system's message for the code
// (GetLastToastErrorText).
constexpr char kSystemTextMark[] = "system: ";

std::string Parenthesised(const std::string& system) {
  return system.empty() ? system : " (system: " + system + ")";
}

struct Code {
  std::uint32_t value;
  const char* name;
  const char* meaning;
};

// The codes the module passes on from the platform most often, with what
// they mean whatever the call.
constexpr Code kCodes[] = {
    {0x80004005u, "E_FAIL", "unspecified failure"},
    {0x8007000Eu, "E_OUTOFMEMORY", "out of memory"},
    {0x80004001u, "E_NOTIMPL", "not implemented on this platform"},
    {0x80004002u, "E_NOINTERFACE", "the platform lacks an interface the module needs"},
    {0x80070057u, "E_INVALIDARG", "an argument was refused"},
    {0x80070002u, "ERROR_FILE_NOT_FOUND", "a file does not exist"},
    {0x80070003u, "ERROR_PATH_NOT_FOUND", "a folder on the path does not exist"},
    {0x80070005u, "E_ACCESSDENIED", "access denied"},
    {0x8007001Fu, "ERROR_GEN_FAILURE", "the file system reported an error"},
    {0x80070070u, "ERROR_DISK_FULL", "the disk is full"},
    {0x8007007Au, "ERROR_INSUFFICIENT_BUFFER", "a path or text is too long"},
    {0x8007007Bu, "ERROR_INVALID_NAME", "a file name is not valid"},
    {0x800700A1u, "ERROR_BAD_PATHNAME", "the path is not valid (a name in it may be too long)"},
    {0x800700CEu, "ERROR_FILENAME_EXCED_RANGE", "the path or a name in it is too long"},
    {0x8007112Bu, "ERROR_REPARSE_POINT_ENCOUNTERED",
     "a link inside the Programs folder would put the shortcut outside it"},
    {0x80070490u, "ERROR_NOT_FOUND",
     "the toasts' application identity is not registered (the Start-menu shortcut is missing or not yet "
     "indexed)"},
    {0x80040154u, "REGDB_E_CLASSNOTREG", "the notification platform is not available on this system"},
    {0x800401F0u, "CO_E_NOTINITIALIZED", "the Windows Runtime is not initialized on this thread"},
    {0x80010106u, "RPC_E_CHANGED_MODE", "this thread's runtime is already initialized in another mode"},
    {0x80070426u, "ERROR_SERVICE_NOT_ACTIVE", "no notification server answered"},
    {0x800705B4u, "ERROR_TIMEOUT", "the notification server did not answer in time"},
    {0x800710E0u, "ERROR_OPERATION_REFUSED", "the notification server refused the toast"},
};

const Code* Find(std::uint32_t value) {
  for (const Code& code : kCodes) {
    if (code.value == value) {
      return &code;
    }
  }
  return nullptr;
}

struct Explanation {
  const char* step;    // what the call was doing when it failed
  const char* meaning; // nothing: the code's general meaning
};

// InitializeToasts starts the runtime, composes the shortcut's path from
// APPDATA and the name, then writes the shortcut; the code tells which.
Explanation OfInitialize(std::uint32_t value) {
  switch (value) {
  case 0x80070057u:
    return {"composing the Start-menu shortcut's path",
            "APPDATA is absent or empty, or the shortcut name has a '..' segment"};
  case 0x8007007Au:
    return {"composing the Start-menu shortcut's path",
            "APPDATA or this program's own path has 260 characters or more"};
  case 0x80004005u:
    return {"writing the Start-menu shortcut", "this program's own path could not be read"};
  case 0x80010106u:
  case 0x800401F0u:
    return {"starting the Windows Runtime", nullptr};
  case 0x80070002u:
  case 0x80070003u:
    return {"writing the Start-menu shortcut",
            "a folder on its path does not exist (the Programs folder, or a sub folder that the name "
            "puts it in)"};
  case 0x80070005u:
  case 0x8007001Fu:
  case 0x80070070u:
  case 0x8007007Bu:
  case 0x800700A1u:
  case 0x800700CEu:
  case 0x8007112Bu:
    return {"writing the Start-menu shortcut", nullptr};
  default:
    return {"starting the Windows Runtime or writing the Start-menu shortcut", nullptr};
  }
}

Explanation OfShow(std::uint32_t value) {
  switch (value) {
  case 0x80070057u:
    return {"checking its arguments",
            "a text, a button, the scenario, the duration, or a tag or group of more "
            "than 64 characters was refused"};
  case 0x8007007Au:
    return {"building the toast's content", "the image path is too long (at most 251 characters)"};
  default:
    return {"showing the toast", nullptr};
  }
}

} // namespace

void PrintFailure(const std::string& message) {
  std::fprintf(stderr, "brevanote-toast: %s\n", message.c_str());
}

std::string HexCode(BrevanoteHRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08lX", static_cast<unsigned long>(static_cast<std::uint32_t>(hr)));
  return text;
}

std::string PlatformText(BrevanoteHRESULT hr) { return Parenthesised(SystemText(hr)); }

std::string ModuleErrorText(decltype(&GetLastToastErrorText) getLastToastErrorText) {
  std::uint32_t length = 0;
  if (getLastToastErrorText == nullptr || getLastToastErrorText(nullptr, 0, &length) >= 0 || length == 0) {
    return {};
  }
  std::basic_string<BrevanoteChar> text(std::size_t{length} + 1, BrevanoteChar{0});
  if (getLastToastErrorText(&text[0], length + 1, &length) < 0) {
    return {};
  }
  text.resize(length);
  std::string out;
  // Shown to a person: a stray surrogate becomes U+FFFD.
  static_cast<void>(utf::ToUtf8(text.data(), text.size(), out, utf::Invalid::Replace));
  return OneLine(std::move(out));
}

std::string FailureMessage(ModuleCall call, BrevanoteHRESULT hr, const std::string& platformWords) {
  static const char* const kNames[] = {"InitializeToastsWithOptions",
                                       "ShowToastWithContent",
                                       "RemoveToastsByTag",
                                       "RemoveToastGroup",
                                       "RemoveAllToasts",
                                       "GetNotificationSetting"};
  const auto value = static_cast<std::uint32_t>(hr);
  Explanation explanation{"asking the platform", nullptr};
  if (call == ModuleCall::InitializeToastsWithOptions) {
    explanation = OfInitialize(value);
  } else if (call == ModuleCall::ShowToastWithContent) {
    explanation = OfShow(value);
  }
  const Code* code = Find(value);

  std::string message = std::string(kNames[static_cast<int>(call)]) + " failed with " + HexCode(hr);
  if (code != nullptr) {
    message += std::string(" (") + code->name + ")";
  }
  message += std::string(" while ") + explanation.step + ": ";
  if (explanation.meaning != nullptr) {
    message += explanation.meaning;
  } else if (code != nullptr) {
    message += code->meaning;
  } else {
    message += "a code of the platform that this program does not know";
  }
  // The module's stand-in for words the platform did not give is the
  // system's text, which is said once, in the parentheses; words that only
  // repeat the system's text are left out too.
  std::string system = SystemText(hr);
  std::string words = platformWords;
  if (words.rfind(kSystemTextMark, 0) == 0) {
    if (system.empty()) {
      system = words.substr(sizeof(kSystemTextMark) - 1);
    }
    words.clear();
  }
  if (!words.empty() && words != system) {
    message += ": " + words;
  }
  return message + Parenthesised(system);
}

std::string EventFailure(BrevanoteHRESULT hr) {
  const Code* code = Find(static_cast<std::uint32_t>(hr));
  if (code == nullptr) {
    return HexCode(hr) + PlatformText(hr);
  }
  return HexCode(hr) + " (" + code->name + "): " + code->meaning + PlatformText(hr);
}

bool MeansNoService(BrevanoteHRESULT hr) {
  const auto value = static_cast<std::uint32_t>(hr);
  return value == 0x80070426u || value == 0x80040154u;
}
