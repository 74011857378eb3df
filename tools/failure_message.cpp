#include "failure_message.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "src/text/utf.h"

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

constexpr std::uint32_t Bits(BrevanoteHRESULT hr) { return static_cast<std::uint32_t>(hr); }

struct Code {
  std::uint32_t value;
  const char* name;
  const char* meaning;
};

// A code of the module's own, with its name in brevanote.h after the
// prefix, which is the system's name for it.
#define MODULE_CODE(name) Bits(BREVANOTE_##name), #name

// Codes of the platform, which the module passes on.
constexpr std::uint32_t kOutOfMemory = 0x8007000Eu;
constexpr std::uint32_t kPathNotFound = 0x80070003u;
constexpr std::uint32_t kAccessDenied = 0x80070005u;
constexpr std::uint32_t kGenFailure = 0x8007001Fu;
constexpr std::uint32_t kDiskFull = 0x80070070u;
constexpr std::uint32_t kInvalidName = 0x8007007Bu;
constexpr std::uint32_t kBadPathname = 0x800700A1u;
constexpr std::uint32_t kFilenameExcedRange = 0x800700CEu;
constexpr std::uint32_t kClassNotRegistered = 0x80040154u;
constexpr std::uint32_t kNotInitialized = 0x800401F0u;
constexpr std::uint32_t kChangedMode = 0x80010106u;

// The codes the module returns most often, its own and the platform's,
// with what they mean whatever the call.
constexpr Code kCodes[] = {
    {MODULE_CODE(E_FAIL), "unspecified failure"},
    {kOutOfMemory, "E_OUTOFMEMORY", "out of memory"},
    {0x80004001u, "E_NOTIMPL", "not implemented on this platform"},
    {0x80004002u, "E_NOINTERFACE", "the platform lacks an interface the module needs"},
    {MODULE_CODE(E_INVALIDARG), "an argument was refused"},
    {MODULE_CODE(ERROR_FILE_NOT_FOUND), "a file does not exist"},
    {kPathNotFound, "ERROR_PATH_NOT_FOUND", "a folder on the path does not exist"},
    {kAccessDenied, "E_ACCESSDENIED", "access denied"},
    {kGenFailure, "ERROR_GEN_FAILURE", "the file system reported an error"},
    {kDiskFull, "ERROR_DISK_FULL", "the disk is full"},
    {MODULE_CODE(ERROR_INSUFFICIENT_BUFFER), "a path or text is too long"},
    {kInvalidName, "ERROR_INVALID_NAME", "a file name is not valid"},
    {kBadPathname, "ERROR_BAD_PATHNAME", "the path is not valid (a name in it may be too long)"},
    {kFilenameExcedRange, "ERROR_FILENAME_EXCED_RANGE", "the path or a name in it is too long"},
    {MODULE_CODE(ERROR_REPARSE_POINT_ENCOUNTERED),
     "a link inside the Programs folder would put the shortcut outside it"},
    {0x80070490u, "ERROR_NOT_FOUND",
     "the toasts' application identity is not registered (the Start-menu shortcut is missing or not yet "
     "indexed)"},
    {kClassNotRegistered, "REGDB_E_CLASSNOTREG", "the notification platform is not available on this system"},
    {kNotInitialized, "CO_E_NOTINITIALIZED", "the Windows Runtime is not initialized on this thread"},
    {kChangedMode, "RPC_E_CHANGED_MODE", "this thread's runtime is already initialized in another mode"},
    {MODULE_CODE(ERROR_SERVICE_NOT_ACTIVE), "no notification server answered"},
    {MODULE_CODE(ERROR_TIMEOUT), "the notification server did not answer in time"},
    {MODULE_CODE(ERROR_REQUEST_REFUSED), "the notification server refused the toast"},
};
#undef MODULE_CODE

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
  std::string meaning; // empty: the code's general meaning
};

// InitializeToasts starts the runtime, composes the shortcut's path from
// APPDATA and the name, then writes the shortcut; the code tells which.
Explanation OfInitialize(std::uint32_t value) {
  switch (value) {
  case Bits(BREVANOTE_E_INVALIDARG):
    return {"composing the Start-menu shortcut's path",
            "APPDATA is absent or empty, or the shortcut name has a '..' segment"};
  case Bits(BREVANOTE_ERROR_INSUFFICIENT_BUFFER):
    return {"composing the Start-menu shortcut's path",
            "APPDATA or this program's own path has 260 characters or more"};
  case Bits(BREVANOTE_E_FAIL):
    return {"writing the Start-menu shortcut", "this program's own path could not be read"};
  case kChangedMode:
  case kNotInitialized:
    return {"starting the Windows Runtime", {}};
  case Bits(BREVANOTE_ERROR_FILE_NOT_FOUND):
  case kPathNotFound:
    return {"writing the Start-menu shortcut",
            "a folder on its path does not exist (the Programs folder, or a sub folder that the name "
            "puts it in)"};
  case kAccessDenied:
  case kGenFailure:
  case kDiskFull:
  case kInvalidName:
  case kBadPathname:
  case kFilenameExcedRange:
  case Bits(BREVANOTE_ERROR_REPARSE_POINT_ENCOUNTERED):
    return {"writing the Start-menu shortcut", {}};
  default:
    return {"starting the Windows Runtime or writing the Start-menu shortcut", {}};
  }
}

Explanation OfShow(std::uint32_t value) {
  switch (value) {
  case Bits(BREVANOTE_E_INVALIDARG):
    return {"checking its arguments",
            "a text, a button, the scenario, the duration, a tag or group of more than " +
                std::to_string(BREVANOTE_MAX_LABEL_LENGTH) + " characters, a category of more than " +
                std::to_string(BREVANOTE_MAX_CATEGORY_LENGTH) +
                ", or a hero image or app logo path of more than 251 was refused"};
  case Bits(BREVANOTE_ERROR_INSUFFICIENT_BUFFER):
    return {"building the toast's content", "the image path is too long (at most 251 characters)"};
  default:
    return {"showing the toast", {}};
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
                                       "GetNotificationSetting",
                                       "UpdateToastProgress"};
  const std::uint32_t value = Bits(hr);
  Explanation explanation{"asking the platform", {}};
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
  if (!explanation.meaning.empty()) {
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
  const Code* code = Find(Bits(hr));
  if (code == nullptr) {
    return HexCode(hr) + PlatformText(hr);
  }
  return HexCode(hr) + " (" + code->name + "): " + code->meaning + PlatformText(hr);
}

bool MeansNoService(BrevanoteHRESULT hr) {
  const std::uint32_t value = Bits(hr);
  return value == Bits(BREVANOTE_ERROR_SERVICE_NOT_ACTIVE) || value == kClassNotRegistered;
}
