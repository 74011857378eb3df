// The few Win32, COM and Windows Runtime types the module uses, declared for
// the native build with the sizes and layouts they have on Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#define STDMETHODCALLTYPE
#define WINAPI

using HRESULT = std::int32_t;
using LONG = std::int32_t;
using LSTATUS = LONG;
using ULONG = std::uint32_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using UINT32 = std::uint32_t;
using INT32 = std::int32_t;
using INT64 = std::int64_t;
using BOOL = int;
using BYTE = std::uint8_t;
using boolean = std::uint8_t;
using WCHAR = char16_t;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using PCWSTR = const WCHAR*;
using VARTYPE = std::uint16_t;
using REGSAM = DWORD;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

constexpr HRESULT MakeHresult(std::uint32_t bits) { return static_cast<HRESULT>(bits); }
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = MakeHresult(0x80004001u);
constexpr HRESULT E_NOINTERFACE = MakeHresult(0x80004002u);
constexpr HRESULT E_POINTER = MakeHresult(0x80004003u);
constexpr HRESULT E_FAIL = MakeHresult(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = MakeHresult(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = MakeHresult(0x80070057u);
constexpr HRESULT E_BOUNDS = MakeHresult(0x8000000Bu);
constexpr HRESULT RPC_E_CHANGED_MODE = MakeHresult(0x80010106u);
constexpr HRESULT CO_E_NOTINITIALIZED = MakeHresult(0x800401F0u);
constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHresult(0x80040154u);
constexpr HRESULT STRSAFE_E_INSUFFICIENT_BUFFER = MakeHresult(0x8007007Au);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

constexpr LSTATUS ERROR_SUCCESS = 0;
constexpr LSTATUS ERROR_FILE_NOT_FOUND = 2;
constexpr LSTATUS ERROR_PATH_NOT_FOUND = 3;
constexpr LSTATUS ERROR_ACCESS_DENIED = 5;
constexpr LSTATUS ERROR_INVALID_PARAMETER = 87;
constexpr LSTATUS ERROR_MORE_DATA = 234;
constexpr LSTATUS ERROR_UNSUPPORTED_TYPE = 1630;
constexpr LSTATUS ERROR_ENVVAR_NOT_FOUND = 203;

constexpr std::size_t MAX_PATH = 260;

struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using REFGUID = const GUID&;

inline bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

// IUnknown {00000000-0000-0000-C000-000000000046}
struct IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;

protected:
  ~IUnknown() = default;
};
inline constexpr IID IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct HSTRING__;
using HSTRING = HSTRING__*;
struct HSTRING_HEADER {
  union {
    void* Reserved1;
    char Reserved2[24];
  } Reserved;
};

enum TrustLevel { BaseTrust = 0, PartialTrust = 1, FullTrust = 2 };

// IInspectable {AF86E2E0-B12D-4C6A-9C5A-D7AA65101E90}
struct IInspectable : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetIids(ULONG* count, IID** iids) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HSTRING* className) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTrustLevel(TrustLevel* level) = 0;

protected:
  ~IInspectable() = default;
};
inline constexpr IID IID_IInspectable = {
    0xAF86E2E0, 0xB12D, 0x4C6A, {0x9C, 0x5A, 0xD7, 0xAA, 0x65, 0x10, 0x1E, 0x90}};

struct EventRegistrationToken {
  INT64 value;
};

// IActivationFactory {00000035-0000-0000-C000-000000000046}
struct IActivationFactory : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE ActivateInstance(IInspectable** instance) = 0;

protected:
  ~IActivationFactory() = default;
};
inline constexpr IID IID_IActivationFactory = {
    0x00000035, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

enum RO_INIT_TYPE { RO_INIT_SINGLETHREADED = 0, RO_INIT_MULTITHREADED = 1 };

// Registry
struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
// HKEY_CURRENT_USER is a predefined handle value, as on Windows.
// NOLINTNEXTLINE(misc-misplaced-const,performance-no-int-to-ptr): Windows defines it this way.
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u));
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr DWORD RRF_RT_REG_SZ = 0x00000002;
struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// Time and files
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// Processes and the window system
using HANDLE = void*;
struct HMODULE__;
using HMODULE = HMODULE__*;
struct HMONITOR__;
using HMONITOR = HMONITOR__*;
struct POINT {
  LONG x;
  LONG y;
};
constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;

// COM creation and property values
constexpr DWORD CLSCTX_INPROC_SERVER = 1;
constexpr DWORD CLSCTX_LOCAL_SERVER = 4;
constexpr DWORD CLSCTX_ALL = 23;
constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_LPWSTR = 31;
constexpr VARTYPE VT_CLSID = 72;
struct PROPVARIANT {
  VARTYPE vt;
  std::uint16_t wReserved1;
  std::uint16_t wReserved2;
  std::uint16_t wReserved3;
  union {
    LPWSTR pwszVal;
    CLSID* puuid;
    std::uint64_t uhVal;
    char reserved[16];
  };
};
struct PROPERTYKEY {
  GUID fmtid;
  DWORD pid;
};
using REFPROPVARIANT = const PROPVARIANT&;
using REFPROPERTYKEY = const PROPERTYKEY&;

// The module entry
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using LPVOID = void*;
constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;
