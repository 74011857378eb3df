#include "platform/platform_error_text.h"

#include "platform/error_messages.h"
#include "platform/interface_ref.h"
#include "platform/owned_bstr.h"
#include "platform/restricted_error_info.h"

namespace {

// Longer than any of the system's messages for a code.
constexpr DWORD kLongestMessage = 1024;

WideString MessageFor(DWORD code) {
  WCHAR text[kLongestMessage];
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      code, 0, text, kLongestMessage, nullptr);
  return {text, length};
}

} // namespace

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

WideString SystemErrorText(HRESULT failure) {
  const auto code = static_cast<DWORD>(failure);
  WideString text = MessageFor(code);
  // A Win32 error's HRESULT may have no text where the error alone has.
  constexpr DWORD kWin32Facility = 0x80070000u;
  if (text.empty() && (code & 0xFFFF0000u) == kWin32Facility) {
    text = MessageFor(code & 0xFFFFu);
  }
  // Wine's system has no message for several of the runtime's codes.
  if (text.empty()) {
    if (const WCHAR* known = KnownErrorMessage(code)) {
      text = known;
    }
  }
  while (!text.empty() &&
         (text.back() == WCHAR{'\r'} || text.back() == WCHAR{'\n'} || text.back() == WCHAR{' '})) {
    text.pop_back();
  }
  return text;
}
