// The stand-in XML DOM of toast content: the platform's two templates and
// exactly the DOM operations the module calls; every other one answers
// E_NOTIMPL and fails the test. Built for Windows too, as part of the
// stand-in service, so it uses only the platform types and the C++ library.
#pragma once

#include "platform/standin/notifications/content_view.h"
#include "platform/winrt_notifications.h"

#include <string>
#include <vector>

namespace standin {

// A new document holding the platform's template of that type.
HRESULT CreateTemplateDocument(winrt_toast::ToastTemplateType type, winrt_dom::IXmlDocument** document);

// The activation factory of "Windows.Data.Xml.Dom.XmlDocument", whose
// instances start empty.
HRESULT GetXmlDocumentFactory(REFIID iid, void** factory);

// The whole document as XML text (UTF-8), markup characters escaped; empty
// for null or for a document the stand-in did not make.
std::string SerializeDocument(winrt_dom::IXmlDocument* document);

// The content as a person sees it. With appLogo, the appLogoOverride image
// is the program's logo and the toast's image is the other one; without,
// the toast's image is the first that is no hero.
ContentView ViewDocument(winrt_dom::IXmlDocument* document, bool appLogo = false);

} // namespace standin
