#include "toast/toast_content.h"

#include "platform/toast_exception.h"

#include <string>

using winrt_dom::IXmlDocument;
using winrt_dom::IXmlNamedNodeMap;
using winrt_dom::IXmlNode;
using winrt_dom::IXmlNodeList;
using winrt_dom::IXmlText;

namespace {

constexpr WCHAR kImageTag[] = WIDE("image");
constexpr WCHAR kSourceAttribute[] = WIDE("src");
constexpr WCHAR kTextTag[] = WIDE("text");

InterfaceRef<IXmlNodeList> ElementsNamed(IXmlDocument* document, const StringReference& tagName) {
  InterfaceRef<IXmlNodeList> list;
  RaiseIfFailed(document->GetElementsByTagName(tagName.Get(), list.Put()));
  return list;
}

InterfaceRef<IXmlNode> ItemOf(IXmlNodeList* list, UINT32 index) {
  InterfaceRef<IXmlNode> node;
  RaiseIfFailed(list->Item(index, node.Put()));
  return node;
}

} // namespace

InterfaceRef<IXmlDocument> BuildToastContent(winrt_toast::IToastNotificationManagerStatics* statics,
                                             PCWSTR title, PCWSTR body, PCWSTR imagePath) {
  const bool hasImage = imagePath != nullptr && imagePath[0] != 0;
  InterfaceRef<IXmlDocument> document;
  RaiseIfFailed(statics->GetTemplateContent(hasImage ? winrt_toast::ToastTemplateType_ToastImageAndText02
                                                     : winrt_toast::ToastTemplateType_ToastText02,
                                            document.Put()));
  // The image first: when it fails, no text element is looked up.
  if (hasImage) {
    SetImageSource(document.Get(), imagePath);
  }
  SetTexts(document.Get(), title, body);
  return document;
}

void ComposeImageUrl(PCWSTR imagePath, WCHAR (&imageUrl)[MAX_PATH]) {
  // MAX_PATH units with the terminator: "file:///" leaves room for a path
  // of 251 characters.
  constexpr WCHAR kScheme[] = WIDE("file:///");
  std::char_traits<WCHAR>::copy(imageUrl, kScheme, sizeof(kScheme) / sizeof(WCHAR));
  std::char_traits<WCHAR>::assign(imageUrl + sizeof(kScheme) / sizeof(WCHAR),
                                  MAX_PATH - sizeof(kScheme) / sizeof(WCHAR), 0);
  RaiseIfFailed(StringCchCatW(imageUrl, MAX_PATH, imagePath));
}

void SetImageSource(IXmlDocument* document, PCWSTR imagePath) {
  // A path too long is refused before the document is touched.
  WCHAR imageUrl[MAX_PATH];
  ComposeImageUrl(imagePath, imageUrl);

  InterfaceRef<IXmlNodeList> images;
  {
    const StringReference tagName(kImageTag);
    images = ElementsNamed(document, tagName);
  }
  const InterfaceRef<IXmlNode> image = ItemOf(images.Get(), 0);
  InterfaceRef<IXmlNamedNodeMap> attributes;
  RaiseIfFailed(image->get_Attributes(attributes.Put()));
  InterfaceRef<IXmlNode> source;
  {
    const StringReference name(kSourceAttribute);
    RaiseIfFailed(attributes->GetNamedItem(name.Get(), source.Put()));
  }
  const StringReference url = StringReference::Of(imageUrl);
  AppendText(document, source.Get(), url);
}

void SetTexts(IXmlDocument* document, PCWSTR title, PCWSTR body) {
  InterfaceRef<IXmlNodeList> texts;
  {
    const StringReference tagName(kTextTag);
    texts = ElementsNamed(document, tagName);
  }
  // Exactly the first two, however many the template holds.
  {
    const InterfaceRef<IXmlNode> first = ItemOf(texts.Get(), 0);
    const StringReference text = StringReference::Of(title);
    AppendText(document, first.Get(), text);
  }
  {
    const InterfaceRef<IXmlNode> second = ItemOf(texts.Get(), 1);
    const StringReference text = StringReference::Of(body);
    AppendText(document, second.Get(), text);
  }
}

void AppendText(IXmlDocument* document, IXmlNode* node, const StringReference& text) {
  InterfaceRef<IXmlText> textNode;
  RaiseIfFailed(document->CreateTextNode(text.Get(), textNode.Put()));
  const InterfaceRef<IXmlNode> child = textNode.Query<IXmlNode>();
  InterfaceRef<IXmlNode> appended;
  RaiseIfFailed(node->AppendChild(child.Get(), appended.Put()));
}
