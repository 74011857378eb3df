#include "platform/platform_error_text.h"

#include "platform/interface_ref.h"
#include "platform/owned_bstr.h"
#include "platform/restricted_error_info.h"

void ForgetPlatformErrorText() noexcept { static_cast<void>(SetErrorInfo(0, nullptr)); }

WideString TakePlatformErrorText(HRESULT failure) {
  InterfaceRef<IErrorInfo> info;
  if (GetErrorInfo(0, info.Put()) != S_OK || !info) {
    return {};
  }
  InterfaceRef<IRestrictedErrorInfo> restricted;
  if (SUCCEEDED(info->QueryInterface(IID_IRestrictedErrorInfo, restricted.PutVoid())) && restricted) {
    OwnedBstr description;
    OwnedBstr restrictedDescription;
    OwnedBstr capabilitySid;
    HRESULT error = S_OK;
    if (FAILED(restricted->GetErrorDetails(description.Put(), &error, restrictedDescription.Put(),
                                           capabilitySid.Put())) ||
        error != failure) {
      return {};
    }
    // The restricted description is the originating call's own; the other
    // is the system's text for the code.
    WideString text = restrictedDescription.Text();
    return text.empty() ? description.Text() : text;
  }
  OwnedBstr description;
  if (FAILED(info->GetDescription(description.Put()))) {
    return {};
  }
  return description.Text();
}
