// Toast content: a platform template, filled through the XML DOM with the
// image URL, the title and the body. The host's strings only ever become
// the data of text nodes; the module writes no XML text of its own.
#pragma once

#include "platform/interface_ref.h"
#include "platform/string_reference.h"
#include "platform/winrt_notifications.h"

// The content document of one toast: the image-and-text template when
// imagePath is neither null nor empty, else the text-only one. Raises
// ToastException on any failure.
InterfaceRef<winrt_dom::IXmlDocument>
BuildToastContent(winrt_toast::IToastNotificationManagerStatics* statics, PCWSTR title, PCWSTR body,
                  PCWSTR imagePath);

// "file:///" + imagePath in a buffer of MAX_PATH units; a path of more than
// 251 characters raises STRSAFE_E_INSUFFICIENT_BUFFER.
void ComposeImageUrl(PCWSTR imagePath, WCHAR (&imageUrl)[MAX_PATH]);

// Fills the first "image" element's "src" with "file:///" + imagePath.
void SetImageSource(winrt_dom::IXmlDocument* document, PCWSTR imagePath);

// Fills the first two "text" elements with title and body.
void SetTexts(winrt_dom::IXmlDocument* document, PCWSTR title, PCWSTR body);

// Appends a new text node holding text as the last child of node.
void AppendText(winrt_dom::IXmlDocument* document, winrt_dom::IXmlNode* node, const StringReference& text);
