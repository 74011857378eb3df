// The shell, COM and property-value types the module uses for its
// Start-menu shortcut and the immersive-mode query, declared for the native
// build with Windows names and the Windows slot order. Every slot is
// declared up to the last one the module calls; the stand-in answers the
// ones the module must not call with UnexpectedCall.
#pragma once

#include "platform/standin/win32_types.h"

#include <cstdint>

using WORD = std::uint16_t;
using PVOID = void*;
using LPDWORD = DWORD*;
using LPUNKNOWN = IUnknown*;
using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using LPPOINT = POINT*;
struct HWND__;
using HWND = HWND__*;
struct WIN32_FIND_DATAW;
struct ITEMIDLIST;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;

inline bool operator==(const PROPERTYKEY& a, const PROPERTYKEY& b) {
  return a.fmtid == b.fmtid && a.pid == b.pid;
}

// ShellLink {00021401-0000-0000-C000-000000000046}
inline constexpr CLSID CLSID_ShellLink = {
    0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// IShellLinkW {000214F9-0000-0000-C000-000000000046}
struct IShellLinkW : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetPath(LPWSTR file, int capacity, WIN32_FIND_DATAW* data,
                                            DWORD flags) = 0;                                      // 3
  virtual HRESULT STDMETHODCALLTYPE GetIDList(PIDLIST_ABSOLUTE* list) = 0;                         // 4
  virtual HRESULT STDMETHODCALLTYPE SetIDList(PCIDLIST_ABSOLUTE list) = 0;                         // 5
  virtual HRESULT STDMETHODCALLTYPE GetDescription(LPWSTR name, int capacity) = 0;                 // 6
  virtual HRESULT STDMETHODCALLTYPE SetDescription(LPCWSTR name) = 0;                              // 7
  virtual HRESULT STDMETHODCALLTYPE GetWorkingDirectory(LPWSTR folder, int capacity) = 0;          // 8
  virtual HRESULT STDMETHODCALLTYPE SetWorkingDirectory(LPCWSTR folder) = 0;                       // 9
  virtual HRESULT STDMETHODCALLTYPE GetArguments(LPWSTR arguments, int capacity) = 0;              // 10
  virtual HRESULT STDMETHODCALLTYPE SetArguments(LPCWSTR arguments) = 0;                           // 11
  virtual HRESULT STDMETHODCALLTYPE GetHotkey(WORD* hotkey) = 0;                                   // 12
  virtual HRESULT STDMETHODCALLTYPE SetHotkey(WORD hotkey) = 0;                                    // 13
  virtual HRESULT STDMETHODCALLTYPE GetShowCmd(int* showCommand) = 0;                              // 14
  virtual HRESULT STDMETHODCALLTYPE SetShowCmd(int showCommand) = 0;                               // 15
  virtual HRESULT STDMETHODCALLTYPE GetIconLocation(LPWSTR iconPath, int capacity, int* icon) = 0; // 16
  virtual HRESULT STDMETHODCALLTYPE SetIconLocation(LPCWSTR iconPath, int icon) = 0;               // 17
  virtual HRESULT STDMETHODCALLTYPE SetRelativePath(LPCWSTR relativePath, DWORD reserved) = 0;     // 18
  virtual HRESULT STDMETHODCALLTYPE Resolve(HWND window, DWORD flags) = 0;                         // 19
  virtual HRESULT STDMETHODCALLTYPE SetPath(LPCWSTR file) = 0;                                     // 20

protected:
  ~IShellLinkW() = default;
};
inline constexpr IID IID_IShellLinkW = {
    0x000214F9, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// IPropertyStore {886D8EEB-8CF2-4446-8D02-CDBA1DBDCF99}
struct IPropertyStore : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetCount(DWORD* count) = 0;                             // 3
  virtual HRESULT STDMETHODCALLTYPE GetAt(DWORD index, PROPERTYKEY* key) = 0;               // 4
  virtual HRESULT STDMETHODCALLTYPE GetValue(REFPROPERTYKEY key, PROPVARIANT* value) = 0;   // 5
  virtual HRESULT STDMETHODCALLTYPE SetValue(REFPROPERTYKEY key, REFPROPVARIANT value) = 0; // 6
  virtual HRESULT STDMETHODCALLTYPE Commit() = 0;                                           // 7

protected:
  ~IPropertyStore() = default;
};
inline constexpr IID IID_IPropertyStore = {
    0x886D8EEB, 0x8CF2, 0x4446, {0x8D, 0x02, 0xCD, 0xBA, 0x1D, 0xBD, 0xCF, 0x99}};

// IPersist {0000010C-0000-0000-C000-000000000046}
struct IPersist : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetClassID(CLSID* classId) = 0; // 3

protected:
  ~IPersist() = default;
};

// IPersistFile {0000010B-0000-0000-C000-000000000046}
struct IPersistFile : IPersist {
  virtual HRESULT STDMETHODCALLTYPE IsDirty() = 0;                               // 4
  virtual HRESULT STDMETHODCALLTYPE Load(LPCOLESTR fileName, DWORD mode) = 0;    // 5
  virtual HRESULT STDMETHODCALLTYPE Save(LPCOLESTR fileName, BOOL remember) = 0; // 6
  virtual HRESULT STDMETHODCALLTYPE SaveCompleted(LPCOLESTR fileName) = 0;       // 7
  virtual HRESULT STDMETHODCALLTYPE GetCurFile(LPOLESTR* fileName) = 0;          // 8

protected:
  ~IPersistFile() = default;
};
inline constexpr IID IID_IPersistFile = {
    0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// System.AppUserModel.ID: {9F4C2855-9F79-4B39-A8D0-E1D42DE1D5F3}, 5
inline constexpr PROPERTYKEY PKEY_AppUserModel_ID = {
    {0x9F4C2855, 0x9F79, 0x4B39, {0xA8, 0xD0, 0xE1, 0xD4, 0x2D, 0xE1, 0xD5, 0xF3}}, 5};

// IClassFactory {00000001-0000-0000-C000-000000000046}
struct IClassFactory : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) = 0; // 3
  virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) = 0;                                       // 4

protected:
  ~IClassFactory() = default;
};
inline constexpr IID IID_IClassFactory = {
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Application visibility
enum MONITOR_APP_VISIBILITY { MAV_UNKNOWN = 0, MAV_NO_APP_VISIBLE = 1, MAV_APP_VISIBLE = 2 };

struct IAppVisibilityEvents;

// AppVisibility {7E5FE3D9-985F-4908-91F9-EE19F9FD1514}
inline constexpr CLSID CLSID_AppVisibility = {
    0x7E5FE3D9, 0x985F, 0x4908, {0x91, 0xF9, 0xEE, 0x19, 0xF9, 0xFD, 0x15, 0x14}};

// IAppVisibility {2246EA2D-CAEA-4444-A3C4-6DE827E44313}
struct IAppVisibility : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetAppVisibilityOnMonitor(HMONITOR monitor,
                                                              MONITOR_APP_VISIBILITY* mode) = 0; // 3
  // A 4-byte BOOL, not bool.
  virtual HRESULT STDMETHODCALLTYPE IsLauncherVisible(BOOL* visible) = 0;                      // 4
  virtual HRESULT STDMETHODCALLTYPE Advise(IAppVisibilityEvents* callback, DWORD* cookie) = 0; // 5
  virtual HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) = 0;                                // 6

protected:
  ~IAppVisibility() = default;
};
inline constexpr IID IID_IAppVisibility = {
    0x2246EA2D, 0xCAEA, 0x4444, {0xA3, 0xC4, 0x6D, 0xE8, 0x27, 0xE4, 0x43, 0x13}};
