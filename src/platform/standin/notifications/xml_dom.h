// The stand-in XML DOM of toast content.
#pragma once

#include "platform/winrt_notifications.h"

#include <string>

namespace standin {

// A new document holding the platform's template of that type.
HRESULT CreateTemplateDocument(winrt_toast::ToastTemplateType type, winrt_dom::IXmlDocument** document);

// The whole document as XML text (UTF-8), markup characters escaped.
std::string SerializeDocument(winrt_dom::IXmlDocument* document);

} // namespace standin
