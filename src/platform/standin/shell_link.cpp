#include "platform/standin/shell_link.h"

#include "platform/standin/shortcut_names.h"

#include "platform/standin/com_object.h"
#include "platform/standin/native_files.h"
#include "platform/standin/utf8.h"

#include <filesystem>
#include <new>
#include <optional>

namespace standin {
namespace {

// Desktop Entry string escapes, applied to a whole value.
std::string EscapeValue(const std::string& text) {
  std::string escaped;
  for (const char unit : text) {
    switch (unit) {
    case '\\':
      escaped += "\\\\";
      break;
    case '\n':
      escaped += "\\n";
      break;
    case '\t':
      escaped += "\\t";
      break;
    case '\r':
      escaped += "\\r";
      break;
    default:
      escaped += unit;
    }
  }
  if (!escaped.empty() && escaped.front() == ' ') {
    escaped.replace(0, 1, "\\s");
  }
  return escaped;
}

std::string DoublePercent(const std::string& text) {
  std::string doubled;
  for (const char unit : text) {
    doubled += unit;
    if (unit == '%') {
      doubled += '%';
    }
  }
  return doubled;
}

// One Exec argument, quoted when it holds a character the Desktop Entry
// rules reserve.
std::string ExecArgument(const std::string& text) {
  static constexpr char kReserved[] = " \t\n\"'\\><~|&;$*?#()`";
  if (!text.empty() && text.find_first_of(kReserved) == std::string::npos) {
    return DoublePercent(text);
  }
  std::string quoted = "\"";
  for (const char unit : text) {
    if (unit == '"' || unit == '`' || unit == '$' || unit == '\\') {
      quoted += '\\';
    }
    quoted += unit;
  }
  return DoublePercent(quoted + "\"");
}

class ShellLink final : public ComObject<IShellLinkW, IPropertyStore, IPersistFile> {
public:
  // IShellLinkW
  HRESULT STDMETHODCALLTYPE SetPath(LPCWSTR file) noexcept override {
    if (const HRESULT injected = EnterCall("SetPath"); FAILED(injected)) {
      return injected;
    }
    if (file == nullptr) {
      return E_INVALIDARG;
    }
    return Keep(target_, file);
  }

  HRESULT STDMETHODCALLTYPE SetArguments(LPCWSTR arguments) noexcept override {
    if (const HRESULT injected = EnterCall("SetArguments"); FAILED(injected)) {
      return injected;
    }
    if (arguments == nullptr) {
      return E_INVALIDARG;
    }
    return Keep(arguments_, arguments);
  }

  HRESULT STDMETHODCALLTYPE GetPath(LPWSTR, int, WIN32_FIND_DATAW*, DWORD) noexcept override {
    return UnexpectedCall("IShellLinkW::GetPath");
  }
  HRESULT STDMETHODCALLTYPE GetIDList(PIDLIST_ABSOLUTE*) noexcept override {
    return UnexpectedCall("IShellLinkW::GetIDList");
  }
  HRESULT STDMETHODCALLTYPE SetIDList(PCIDLIST_ABSOLUTE) noexcept override {
    return UnexpectedCall("IShellLinkW::SetIDList");
  }
  HRESULT STDMETHODCALLTYPE GetDescription(LPWSTR, int) noexcept override {
    return UnexpectedCall("IShellLinkW::GetDescription");
  }
  HRESULT STDMETHODCALLTYPE SetDescription(LPCWSTR) noexcept override {
    return UnexpectedCall("IShellLinkW::SetDescription");
  }
  HRESULT STDMETHODCALLTYPE GetWorkingDirectory(LPWSTR, int) noexcept override {
    return UnexpectedCall("IShellLinkW::GetWorkingDirectory");
  }
  HRESULT STDMETHODCALLTYPE SetWorkingDirectory(LPCWSTR) noexcept override {
    return UnexpectedCall("IShellLinkW::SetWorkingDirectory");
  }
  HRESULT STDMETHODCALLTYPE GetArguments(LPWSTR, int) noexcept override {
    return UnexpectedCall("IShellLinkW::GetArguments");
  }
  HRESULT STDMETHODCALLTYPE GetHotkey(WORD*) noexcept override {
    return UnexpectedCall("IShellLinkW::GetHotkey");
  }
  HRESULT STDMETHODCALLTYPE SetHotkey(WORD) noexcept override {
    return UnexpectedCall("IShellLinkW::SetHotkey");
  }
  HRESULT STDMETHODCALLTYPE GetShowCmd(int*) noexcept override {
    return UnexpectedCall("IShellLinkW::GetShowCmd");
  }
  HRESULT STDMETHODCALLTYPE SetShowCmd(int) noexcept override {
    return UnexpectedCall("IShellLinkW::SetShowCmd");
  }
  HRESULT STDMETHODCALLTYPE GetIconLocation(LPWSTR, int, int*) noexcept override {
    return UnexpectedCall("IShellLinkW::GetIconLocation");
  }
  HRESULT STDMETHODCALLTYPE SetIconLocation(LPCWSTR, int) noexcept override {
    return UnexpectedCall("IShellLinkW::SetIconLocation");
  }
  HRESULT STDMETHODCALLTYPE SetRelativePath(LPCWSTR, DWORD) noexcept override {
    return UnexpectedCall("IShellLinkW::SetRelativePath");
  }
  HRESULT STDMETHODCALLTYPE Resolve(HWND, DWORD) noexcept override {
    return UnexpectedCall("IShellLinkW::Resolve");
  }

  // IPropertyStore
  HRESULT STDMETHODCALLTYPE SetValue(REFPROPERTYKEY key, REFPROPVARIANT value) noexcept override {
    if (const HRESULT injected = EnterCall("SetValue"); FAILED(injected)) {
      return injected;
    }
    if (!(key == PKEY_AppUserModel_ID)) {
      return S_OK; // kept by a real link, of no interest here
    }
    if (value.vt != VT_LPWSTR || value.pwszVal == nullptr) {
      return E_INVALIDARG;
    }
    WideString identity;
    if (FAILED(Keep(identity, value.pwszVal))) {
      return E_OUTOFMEMORY;
    }
    pendingIdentity_ = std::move(identity);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Commit() noexcept override {
    if (const HRESULT injected = EnterCall("Commit"); FAILED(injected)) {
      return injected;
    }
    // Only committed properties reach the file.
    committedIdentity_ = pendingIdentity_;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetCount(DWORD*) noexcept override {
    return UnexpectedCall("IPropertyStore::GetCount");
  }
  HRESULT STDMETHODCALLTYPE GetAt(DWORD, PROPERTYKEY*) noexcept override {
    return UnexpectedCall("IPropertyStore::GetAt");
  }
  HRESULT STDMETHODCALLTYPE GetValue(REFPROPERTYKEY, PROPVARIANT*) noexcept override {
    return UnexpectedCall("IPropertyStore::GetValue");
  }

  // IPersistFile
  HRESULT STDMETHODCALLTYPE Save(LPCOLESTR fileName, BOOL /*remember*/) noexcept override {
    if (const HRESULT injected = EnterCall("Save"); FAILED(injected)) {
      return injected;
    }
    if (fileName == nullptr) {
      return E_INVALIDARG;
    }
    try {
      const std::string path = NativePath(fileName);
      const DWORD error = ReplaceFile(path, DesktopEntry(path));
      if (error == ERROR_SUCCESS && committedIdentity_) {
        // A desktop presentation shows the shortcut's name as the app's.
        RememberShortcutName(Narrow(*committedIdentity_), std::filesystem::path(path).stem().string());
      }
      return error == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(error);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }

  HRESULT STDMETHODCALLTYPE GetClassID(CLSID*) noexcept override {
    return UnexpectedCall("IPersist::GetClassID");
  }
  HRESULT STDMETHODCALLTYPE IsDirty() noexcept override { return UnexpectedCall("IPersistFile::IsDirty"); }
  HRESULT STDMETHODCALLTYPE Load(LPCOLESTR, DWORD) noexcept override {
    return UnexpectedCall("IPersistFile::Load");
  }
  HRESULT STDMETHODCALLTYPE SaveCompleted(LPCOLESTR) noexcept override {
    return UnexpectedCall("IPersistFile::SaveCompleted");
  }
  HRESULT STDMETHODCALLTYPE GetCurFile(LPOLESTR*) noexcept override {
    return UnexpectedCall("IPersistFile::GetCurFile");
  }

private:
  static HRESULT Keep(WideString& into, LPCWSTR text) noexcept {
    try {
      into = text;
      return S_OK;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }

  std::string DesktopEntry(const std::string& path) const {
    std::string exec = target_.empty() ? std::string() : ExecArgument(Narrow(target_));
    if (!arguments_.empty()) {
      exec += (exec.empty() ? "" : " ") + DoublePercent(Narrow(arguments_));
    }
    std::string entry = "[Desktop Entry]\nType=Application\n";
    entry += "Name=" + EscapeValue(std::filesystem::path(path).stem().string()) + "\n";
    entry += "Exec=" + EscapeValue(exec) + "\n";
    if (committedIdentity_) {
      entry += "X-AppUserModel-ID=" + EscapeValue(Narrow(*committedIdentity_)) + "\n";
    }
    return entry;
  }

  WideString target_;
  WideString arguments_;
  std::optional<WideString> pendingIdentity_;
  std::optional<WideString> committedIdentity_;
};

} // namespace

HRESULT CreateShellLink(REFIID iid, void** object) {
  ShellLink* link = nullptr;
  try {
    link = MakeObject<ShellLink>();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  const HRESULT hr = link->QueryAmong(iid, object);
  link->Release();
  return hr;
}

} // namespace standin
