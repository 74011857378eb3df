// Everything the module needs from Windows in one include.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif

#include <windows.h>

#include <activation.h>
#include <eventtoken.h>
#include <inspectable.h>
#include <roapi.h>
#include <winstring.h>

// The thread's error object: GetErrorInfo, SetErrorInfo, IErrorInfo, BSTR.
#include <oleauto.h>

// The Start-menu shortcut and the immersive-mode query: shell link,
// property store, persist file, application visibility, the process's
// executable path. The IID_/CLSID_ symbols and PKEY_AppUserModel_ID come
// from libuuid; InitPropVariantFromString is inline and calls SHStrDupW.
#include <objbase.h>
#include <propkey.h>
#include <propvarutil.h>
#include <psapi.h>
#include <shobjidl.h>

// Last: it renames the unsafe string functions that shlwapi.h declares.
#include <strsafe.h>

#define WIDE(text) L##text
