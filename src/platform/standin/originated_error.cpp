#include "platform/standin/originated_error.h"

#include "platform/interface_ref.h"
#include "platform/restricted_error_info.h"
#include "platform/standin/com_object.h"

#include <new>

namespace standin {
namespace {

// A copy of the text for the caller, who frees it; null for none or when
// no memory is left.
BSTR CopyOf(const WideString& text) {
  return text.empty() ? nullptr : SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

// Both faces of the one object, as Windows makes it: the text is the
// restricted description (the originating call's own words); the plain
// description of IErrorInfo says the same.
class OriginatedError final : public ComObject<IErrorInfo, IRestrictedErrorInfo> {
public:
  OriginatedError(HRESULT error, WideString description)
      : error_(error), description_(std::move(description)) {}

  HRESULT STDMETHODCALLTYPE GetGUID(GUID* guid) noexcept override {
    if (guid == nullptr) {
      return E_INVALIDARG;
    }
    *guid = GUID{};
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSource(BSTR* source) noexcept override { return Copy(WideString(), source); }
  HRESULT STDMETHODCALLTYPE GetDescription(BSTR* description) noexcept override {
    return Copy(description_, description);
  }
  HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* helpFile) noexcept override {
    return Copy(WideString(), helpFile);
  }
  HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* helpContext) noexcept override {
    if (helpContext == nullptr) {
      return E_INVALIDARG;
    }
    *helpContext = 0;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetErrorDetails(BSTR* description, HRESULT* error, BSTR* restrictedDescription,
                                            BSTR* capabilitySid) noexcept override {
    if (description == nullptr || error == nullptr || restrictedDescription == nullptr ||
        capabilitySid == nullptr) {
      return E_INVALIDARG;
    }
    *error = error_;
    *capabilitySid = nullptr;
    *description = nullptr;
    *restrictedDescription = nullptr;
    if (FAILED(Copy(description_, description)) || FAILED(Copy(description_, restrictedDescription))) {
      SysFreeString(*description);
      *description = nullptr;
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetReference(BSTR* reference) noexcept override {
    return Copy(WideString(), reference);
  }

private:
  static HRESULT Copy(const WideString& text, BSTR* out) noexcept {
    if (out == nullptr) {
      return E_INVALIDARG;
    }
    *out = CopyOf(text);
    return text.empty() || *out != nullptr ? S_OK : E_OUTOFMEMORY;
  }

  HRESULT error_;
  WideString description_;
};

} // namespace

void OriginateError(HRESULT error, const WideString& description) noexcept {
  InterfaceRef<OriginatedError> made;
  try {
    made = InterfaceRef<OriginatedError>::TakeOver(MakeObject<OriginatedError>(error, description));
  } catch (const std::bad_alloc&) {
    // Left without words: the caller gets the code alone.
  }
  static_cast<void>(SetErrorInfo(0, made.Get()));
}

} // namespace standin
