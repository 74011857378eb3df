#include "platform/standin/shell_link.h"

#include "platform/notification_activation.h"
#include "platform/standin/shortcut_names.h"

#include "platform/standin/com_object.h"
#include "platform/standin/native_files.h"
#include "platform/standin/utf8.h"

#include <cstdio>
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

// "{01234567-89AB-CDEF-0123-456789ABCDEF}".
std::string GuidText(const GUID& guid) {
  char text[39] = {};
  std::snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  return text;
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
    if (key == toast_activation::kToastActivatorClsidKey) {
      if (value.vt != VT_CLSID || value.puuid == nullptr) {
        return E_INVALIDARG;
      }
      pending_.activator = *value.puuid;
      return S_OK;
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
    pending_.identity = std::move(identity);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Commit() noexcept override {
    if (const HRESULT injected = EnterCall("Commit"); FAILED(injected)) {
      return injected;
    }
    // Only committed properties reach the file.
    try {
      committed_ = pending_;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetCount(DWORD*) noexcept override {
    return UnexpectedCall("IPropertyStore::GetCount");
  }
  HRESULT STDMETHODCALLTYPE GetAt(DWORD, PROPERTYKEY*) noexcept override {
    return UnexpectedCall("IPropertyStore::GetAt");
  }
  // The activator's class as set, VT_EMPTY when none was; every other
  // property the module never reads.
  HRESULT STDMETHODCALLTYPE GetValue(REFPROPERTYKEY key, PROPVARIANT* value) noexcept override {
    if (!(key == toast_activation::kToastActivatorClsidKey)) {
      return UnexpectedCall("IPropertyStore::GetValue");
    }
    if (value == nullptr) {
      return E_POINTER;
    }
    std::memset(value, 0, sizeof(*value));
    if (!pending_.activator) {
      return S_OK;
    }
    auto* copy = static_cast<CLSID*>(CoTaskMemAlloc(sizeof(CLSID)));
    if (copy == nullptr) {
      return E_OUTOFMEMORY;
    }
    *copy = *pending_.activator;
    value->vt = VT_CLSID;
    value->puuid = copy;
    return S_OK;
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
      const std::string entry = DesktopEntry(path);
      // The same shortcut again, as each initialization asks for it
      // where no settings key remembers it: nothing to write.
      const DWORD error = HoldsExactly(path, entry) ? ERROR_SUCCESS : ReplaceFile(path, entry);
      if (error == ERROR_SUCCESS && committed_.identity) {
        // A desktop presentation shows the shortcut's name as the app's.
        RememberShortcutName(Narrow(*committed_.identity), std::filesystem::path(path).stem().string());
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
    if (committed_.identity) {
      entry += "X-AppUserModel-ID=" + EscapeValue(Narrow(*committed_.identity)) + "\n";
    }
    if (committed_.activator) {
      entry += "X-AppUserModel-ToastActivatorCLSID=" + GuidText(*committed_.activator) + "\n";
    }
    return entry;
  }

  WideString target_;
  WideString arguments_;
  struct Properties {
    std::optional<WideString> identity;
    std::optional<CLSID> activator;
  };
  Properties pending_;
  Properties committed_;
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
