// The registry, environment, process, file, COM creation, property-value
// and window-system functions the module calls, as the native stand-in
// provides them: same names, arguments and results as on Windows.
#pragma once

#include "platform/standin/win32_shell.h"
#include "platform/standin/win32_types.h"

#include <cstdarg>

constexpr LSTATUS ERROR_INVALID_HANDLE = 6;
constexpr LSTATUS ERROR_GEN_FAILURE = 31;
constexpr LSTATUS ERROR_DISK_FULL = 112;
constexpr LSTATUS ERROR_INSUFFICIENT_BUFFER = 122;
constexpr LSTATUS ERROR_MOD_NOT_FOUND = 126;
constexpr LSTATUS ERROR_BAD_PATHNAME = 161;
constexpr LSTATUS ERROR_MR_MID_NOT_FOUND = 317;

constexpr HRESULT HRESULT_FROM_WIN32(unsigned long code) {
  return static_cast<HRESULT>(code) <= 0
             ? static_cast<HRESULT>(code)
             : MakeHresult((static_cast<std::uint32_t>(code) & 0xFFFFu) | 0x80070000u);
}
constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHresult(0x80040110u);
constexpr HRESULT CO_E_SERVER_STOPPING = MakeHresult(0x80080008u);

// Registry access rights and flags.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;
constexpr DWORD REG_QWORD = 11;
constexpr DWORD RRF_RT_REG_NONE = 0x00000001;
constexpr DWORD RRF_RT_REG_EXPAND_SZ = 0x00000004;
constexpr DWORD RRF_RT_REG_BINARY = 0x00000008;
constexpr DWORD RRF_RT_REG_DWORD = 0x00000010;
constexpr DWORD RRF_RT_REG_MULTI_SZ = 0x00000020;
constexpr DWORD RRF_RT_REG_QWORD = 0x00000040;
constexpr DWORD RRF_RT_ANY = 0x0000FFFF;
constexpr DWORD RRF_NOEXPAND = 0x10000000;

constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;

constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;

// Thread error state, as the functions below leave it.
DWORD GetLastError();
void SetLastError(DWORD code);

// The system's message for a code (an HRESULT, or a Win32 error alone),
// ending in a line break, into the caller's buffer: the characters
// written without the terminating 0, else 0 with the error set
// (ERROR_MR_MID_NOT_FOUND for a code without one, ERROR_INSUFFICIENT_BUFFER,
// ERROR_INVALID_PARAMETER for flags other than these two together).
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
DWORD FormatMessageW(DWORD flags, const void* source, DWORD messageId, DWORD languageId, LPWSTR buffer,
                     DWORD size, va_list* arguments);

// Registry of the current user.
LSTATUS RegOpenKeyW(HKEY key, LPCWSTR subKey, PHKEY result);
LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                        REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LSTATUS RegGetValueW(HKEY key, LPCWSTR subKey, LPCWSTR valueName, DWORD flags, LPDWORD type, PVOID data,
                     LPDWORD size);
LSTATUS RegCloseKey(HKEY key);

// Environment, process and files. Paths take either separator.
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
HANDLE GetCurrentProcess();
DWORD K32GetModuleFileNameExW(HANDLE process, HMODULE module, LPWSTR fileName, DWORD size);
// The main executable's path (module null), as the one above.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
BOOL DeleteFileW(LPCWSTR fileName);
// A link's own attributes, never its target's: every symbolic link is a
// reparse point, as on Windows. INVALID_FILE_ATTRIBUTES, with the error
// set, when nothing is there.
DWORD GetFileAttributesW(LPCWSTR fileName);
// The current time in 100-ns ticks since 1601-01-01 UTC.
void GetSystemTimeAsFileTime(FILETIME* time);

// COM creation, in the calling thread's apartment.
HRESULT CoCreateInstance(REFCLSID classId, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object);

// The running process as a class's server: a process-wide table of class
// objects, each held (one reference) from registration until revoked.
// Registration needs the calling thread's COM initialization; a cookie not
// in the table is refused with E_INVALIDARG, as on Windows.
constexpr DWORD REGCLS_MULTIPLEUSE = 1;
HRESULT CoRegisterClassObject(REFCLSID classId, LPUNKNOWN classObject, DWORD context, DWORD flags,
                              LPDWORD cookie);
HRESULT CoRevokeClassObject(DWORD cookie);

// The task allocator, which PropVariantClear frees a VT_CLSID's GUID with.
void* CoTaskMemAlloc(std::size_t size);
void CoTaskMemFree(void* block);

// Property values; the string is a private copy until cleared.
HRESULT InitPropVariantFromString(PCWSTR text, PROPVARIANT* value);
HRESULT PropVariantClear(PROPVARIANT* value);

// The mouse cursor and the monitors.
BOOL GetCursorPos(LPPOINT point);
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
