// IRestrictedErrorInfo, which carries the text that a Windows Runtime call
// originated beside its failing code. It shares the thread's one error
// object with IErrorInfo: SetErrorInfo/GetErrorInfo hold either, and the
// object answers a query for the other. MinGW 10 lacks the declaration, so
// it is declared here for both builds.
#pragma once

#include "platform/iid_of.h"
#include "platform/platform.h"

// IRestrictedErrorInfo {82BA7092-4C88-427D-A7BC-16DD93FEB67E}
struct IRestrictedErrorInfo : IUnknown {
  // The strings are the caller's to free; any of them may come back null.
  virtual HRESULT STDMETHODCALLTYPE GetErrorDetails(BSTR* description, HRESULT* error,
                                                    BSTR* restrictedDescription,
                                                    BSTR* capabilitySid) = 0; // 3
  virtual HRESULT STDMETHODCALLTYPE GetReference(BSTR* reference) = 0;        // 4

protected:
  ~IRestrictedErrorInfo() = default;
};

inline constexpr IID IID_IRestrictedErrorInfo = {
    0x82BA7092, 0x4C88, 0x427D, {0xA7, 0xBC, 0x16, 0xDD, 0x93, 0xFE, 0xB6, 0x7E}};

BREVANOTE_IID_OF(IErrorInfo, IID_IErrorInfo)
BREVANOTE_IID_OF(IRestrictedErrorInfo, IID_IRestrictedErrorInfo)
