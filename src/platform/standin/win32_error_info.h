// The thread's error object and the strings it hands out: IErrorInfo,
// GetErrorInfo/SetErrorInfo and BSTR, with the layouts and contracts they
// have on Windows. A platform call that fails with words of its own leaves
// them here, on the failing call's thread.
#pragma once

#include "platform/standin/win32_types.h"

// A length-prefixed, zero-terminated string; null stands for the empty one.
using OLECHAR = WCHAR;
using BSTR = OLECHAR*;
using LPOLESTR = OLECHAR*;

BSTR SysAllocStringLen(const OLECHAR* characters, UINT length);
void SysFreeString(BSTR string);
UINT SysStringLen(BSTR string);

// IErrorInfo {1CF2B120-547D-101B-8E65-08002B2BF9DB}
struct IErrorInfo : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetGUID(GUID* guid) = 0;                // 3
  virtual HRESULT STDMETHODCALLTYPE GetSource(BSTR* source) = 0;            // 4
  virtual HRESULT STDMETHODCALLTYPE GetDescription(BSTR* description) = 0;  // 5
  virtual HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* helpFile) = 0;        // 6
  virtual HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* helpContext) = 0; // 7

protected:
  ~IErrorInfo() = default;
};
inline constexpr IID IID_IErrorInfo = {
    0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xF9, 0xDB}};

// The calling thread's error object: GetErrorInfo hands over its reference
// and leaves the thread without one (S_FALSE and null when there is none);
// SetErrorInfo puts a reference of its own in place of the old (null
// clears). `reserved` must be 0.
HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info);
HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info);
