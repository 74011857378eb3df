#include "platform/standin/notifications/xml_dom.h"

#include "platform/standin/control.h"

namespace standin {

// Placeholder until the stand-in DOM lands.
HRESULT CreateTemplateDocument(winrt_toast::ToastTemplateType /*type*/, winrt_dom::IXmlDocument** document) {
  *document = nullptr;
  return UnexpectedCall("GetTemplateContent");
}

std::string SerializeDocument(winrt_dom::IXmlDocument* /*document*/) { return {}; }

} // namespace standin
