#include "platform/standin/notifications/xml_dom.h"

#include "platform/interface_ref.h"
#include "platform/standin/com_object.h"
#include "platform/standin/observer.h"
#include "platform/standin/utf8.h"
#include "platform/standin/xml_escape.h"

#include <new>
#include <utility>

using winrt_dom::IXmlDocument;
using winrt_dom::IXmlElement;
using winrt_dom::IXmlNamedNodeMap;
using winrt_dom::IXmlNode;
using winrt_dom::IXmlNodeList;
using winrt_dom::IXmlText;
using winrt_dom::NodeType;

namespace standin {
namespace {

// An operation the module must not call: out-parameter cleared, E_NOTIMPL.
template <class Out> HRESULT Refuse(const char* operation, Out* out) noexcept {
  if (out != nullptr) {
    *out = Out{};
  }
  return UnexpectedCall(operation);
}

WideString TextOf(HSTRING text) {
  UINT32 length = 0;
  PCWSTR buffer = WindowsGetStringRawBuffer(text, &length);
  return {buffer, length};
}

class DomNode;

// A child or an attribute: the reference that keeps it, and its tree data.
struct Child {
  InterfaceRef<IXmlNode> node;
  DomNode* part;
};

// The tree below the COM interfaces: what every node holds.
class DomNode {
public:
  enum class Kind { Document, Element, Attribute, Text };

  DomNode(Kind kind, const void* document, WideString nameOrData)
      : kind_(kind), document_(document), text_(std::move(nameOrData)) {}

  DomNode(const DomNode&) = delete;
  DomNode& operator=(const DomNode&) = delete;
  DomNode(DomNode&&) = delete;
  DomNode& operator=(DomNode&&) = delete;

  Kind NodeKind() const { return kind_; }
  const void* Document() const { return document_; }
  // An element's or attribute's name; a text node's data.
  const WideString& Text() const { return text_; }

  // The text children, joined: an attribute's value, or what an element
  // holds as text.
  WideString JoinedText() const {
    WideString joined;
    for (const Child& child : children_) {
      if (child.part->kind_ == Kind::Text) {
        joined += child.part->text_;
      }
    }
    return joined;
  }

  const DomNode* Attribute(const WideString& name) const {
    for (const Child& attribute : attributes_) {
      if (attribute.part->text_ == name) {
        return attribute.part;
      }
    }
    return nullptr;
  }

  // Replaces the attribute's value, or adds the attribute.
  void SetAttributeValue(const WideString& name, const WideString& value);

  std::vector<Child> children_;   // elements and text; an attribute's text; a document's root
  std::vector<Child> attributes_; // in document order
  bool selfClosing_ = false;      // empty, written <name/> as the template has it
  bool attached_ = false;         // some node's child already

protected:
  ~DomNode() = default;

private:
  Kind kind_;
  const void* document_; // identity of the owner document only
  WideString text_;
};

class AttributeMap;

// IXmlNode over the tree data; the module calls get_Attributes on an
// element and AppendChild on an element or attribute.
template <class... Interfaces> class NodeObject : public InspectableObject<Interfaces...>, public DomNode {
public:
  NodeObject(Kind kind, const void* document, WideString nameOrData)
      : DomNode(kind, document, std::move(nameOrData)) {}

  IXmlNode* AsNode() noexcept { return static_cast<IXmlNode*>(this); }

  HRESULT STDMETHODCALLTYPE get_NodeValue(IInspectable** value) noexcept override {
    return Refuse("IXmlNode::get_NodeValue", value);
  }
  HRESULT STDMETHODCALLTYPE put_NodeValue(IInspectable* /*value*/) noexcept override {
    return UnexpectedCall("IXmlNode::put_NodeValue");
  }
  HRESULT STDMETHODCALLTYPE get_NodeType(NodeType* value) noexcept override {
    return Refuse("IXmlNode::get_NodeType", value);
  }
  HRESULT STDMETHODCALLTYPE get_NodeName(HSTRING* value) noexcept override {
    return Refuse("IXmlNode::get_NodeName", value);
  }
  HRESULT STDMETHODCALLTYPE get_ParentNode(IXmlNode** value) noexcept override {
    return Refuse("IXmlNode::get_ParentNode", value);
  }
  HRESULT STDMETHODCALLTYPE get_ChildNodes(IXmlNodeList** value) noexcept override {
    return Refuse("IXmlNode::get_ChildNodes", value);
  }
  HRESULT STDMETHODCALLTYPE get_FirstChild(IXmlNode** value) noexcept override {
    return Refuse("IXmlNode::get_FirstChild", value);
  }
  HRESULT STDMETHODCALLTYPE get_LastChild(IXmlNode** value) noexcept override {
    return Refuse("IXmlNode::get_LastChild", value);
  }
  HRESULT STDMETHODCALLTYPE get_PreviousSibling(IXmlNode** value) noexcept override {
    return Refuse("IXmlNode::get_PreviousSibling", value);
  }
  HRESULT STDMETHODCALLTYPE get_NextSibling(IXmlNode** value) noexcept override {
    return Refuse("IXmlNode::get_NextSibling", value);
  }
  HRESULT STDMETHODCALLTYPE get_Attributes(IXmlNamedNodeMap** value) noexcept override;
  HRESULT STDMETHODCALLTYPE HasChildNodes(boolean* value) noexcept override {
    return Refuse("IXmlNode::HasChildNodes", value);
  }
  HRESULT STDMETHODCALLTYPE get_OwnerDocument(IXmlDocument** value) noexcept override {
    return Refuse("IXmlNode::get_OwnerDocument", value);
  }
  HRESULT STDMETHODCALLTYPE InsertBefore(IXmlNode* /*newChild*/, IXmlNode* /*referenceChild*/,
                                         IXmlNode** insertedChild) noexcept override {
    return Refuse("IXmlNode::InsertBefore", insertedChild);
  }
  HRESULT STDMETHODCALLTYPE ReplaceChild(IXmlNode* /*newChild*/, IXmlNode* /*referenceChild*/,
                                         IXmlNode** previousChild) noexcept override {
    return Refuse("IXmlNode::ReplaceChild", previousChild);
  }
  HRESULT STDMETHODCALLTYPE RemoveChild(IXmlNode* /*childNode*/, IXmlNode** removedChild) noexcept override {
    return Refuse("IXmlNode::RemoveChild", removedChild);
  }

  HRESULT STDMETHODCALLTYPE AppendChild(IXmlNode* newChild, IXmlNode** appendedChild) noexcept override {
    if (appendedChild == nullptr) {
      return E_POINTER;
    }
    *appendedChild = nullptr;
    if (const HRESULT injected = EnterCall("AppendChild"); FAILED(injected)) {
      return injected;
    }
    if (newChild == nullptr) {
      return E_INVALIDARG;
    }
    // The module appends only nodes it has just created: a text node to an
    // element or attribute, an element to an element or to the empty
    // document.
    auto* part = dynamic_cast<DomNode*>(newChild);
    if (part == nullptr || part->attached_ || !MayHoldChild(part->NodeKind())) {
      return UnexpectedCall("IXmlNode::AppendChild of a node the module does not append there");
    }
    if (part->Document() != Document()) {
      return E_INVALIDARG; // a node of another document
    }
    try {
      children_.push_back(Child{InterfaceRef<IXmlNode>(newChild), part});
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    part->attached_ = true;
    newChild->AddRef();
    *appendedChild = newChild;
    return S_OK;
  }

protected:
  ~NodeObject() override = default;

private:
  bool MayHoldChild(Kind child) const {
    switch (NodeKind()) {
    case Kind::Document:
      return child == Kind::Element && children_.empty();
    case Kind::Element:
      return child == Kind::Element || child == Kind::Text;
    case Kind::Attribute:
      return child == Kind::Text;
    case Kind::Text:
      break;
    }
    return false;
  }
};

class ElementNode final : public NodeObject<IXmlNode, IXmlElement> {
public:
  using NodeObject::NodeObject;

  HRESULT STDMETHODCALLTYPE get_TagName(HSTRING* value) noexcept override {
    return Refuse("IXmlElement::get_TagName", value);
  }
  HRESULT STDMETHODCALLTYPE GetAttribute(HSTRING /*name*/, HSTRING* value) noexcept override {
    return Refuse("IXmlElement::GetAttribute", value);
  }
  HRESULT STDMETHODCALLTYPE SetAttribute(HSTRING name, HSTRING value) noexcept override {
    if (const HRESULT injected = EnterCall("SetAttribute"); FAILED(injected)) {
      return injected;
    }
    try {
      SetAttributeValue(TextOf(name), TextOf(value));
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

private:
  ~ElementNode() override = default;
};

class AttributeNode final : public NodeObject<IXmlNode> {
public:
  using NodeObject::NodeObject;

private:
  ~AttributeNode() override = default;
};

class TextNode final : public NodeObject<IXmlText, IXmlNode> {
public:
  using NodeObject::NodeObject;

  HRESULT STDMETHODCALLTYPE SplitText(UINT32 /*offset*/, IXmlText** secondPart) noexcept override {
    return Refuse("IXmlText::SplitText", secondPart);
  }

private:
  ~TextNode() override = default;
};

template <class Node> Child Own(Node* node) {
  return Child{InterfaceRef<IXmlNode>::TakeOver(node->AsNode()), node};
}

class NodeList final : public InspectableObject<IXmlNodeList> {
public:
  explicit NodeList(std::vector<InterfaceRef<IXmlNode>> nodes) : nodes_(std::move(nodes)) {}

  HRESULT STDMETHODCALLTYPE get_Length(UINT32* value) noexcept override {
    return Refuse("IXmlNodeList::get_Length", value);
  }

  HRESULT STDMETHODCALLTYPE Item(UINT32 index, IXmlNode** node) noexcept override {
    if (node == nullptr) {
      return E_POINTER;
    }
    *node = nullptr;
    if (const HRESULT injected = EnterCall("Item"); FAILED(injected)) {
      return injected;
    }
    // The templates hold every element the module asks for.
    if (index >= nodes_.size()) {
      return UnexpectedCall("IXmlNodeList::Item beyond the list");
    }
    *node = nodes_[index].Get();
    (*node)->AddRef();
    return S_OK;
  }

private:
  ~NodeList() override = default;

  std::vector<InterfaceRef<IXmlNode>> nodes_;
};

class AttributeMap final : public InspectableObject<IXmlNamedNodeMap> {
public:
  // Keeps the element, and so its attributes, alive.
  AttributeMap(IXmlNode* element, const DomNode& part) : element_(element), part_(part) {}

  HRESULT STDMETHODCALLTYPE get_Length(UINT32* value) noexcept override {
    return Refuse("IXmlNamedNodeMap::get_Length", value);
  }
  HRESULT STDMETHODCALLTYPE Item(UINT32 /*index*/, IXmlNode** node) noexcept override {
    return Refuse("IXmlNamedNodeMap::Item", node);
  }

  HRESULT STDMETHODCALLTYPE GetNamedItem(HSTRING name, IXmlNode** node) noexcept override {
    if (node == nullptr) {
      return E_POINTER;
    }
    *node = nullptr;
    if (const HRESULT injected = EnterCall("GetNamedItem"); FAILED(injected)) {
      return injected;
    }
    try {
      const WideString wanted = TextOf(name);
      for (const Child& attribute : part_.attributes_) {
        if (attribute.part->Text() == wanted) {
          *node = attribute.node.Get();
          (*node)->AddRef();
          return S_OK;
        }
      }
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    // The template carries every attribute the module asks for.
    return UnexpectedCall("IXmlNamedNodeMap::GetNamedItem of an absent attribute");
  }

private:
  ~AttributeMap() override = default;

  InterfaceRef<IXmlNode> element_;
  const DomNode& part_;
};

template <class... Interfaces>
HRESULT STDMETHODCALLTYPE NodeObject<Interfaces...>::get_Attributes(IXmlNamedNodeMap** value) noexcept {
  if (value == nullptr) {
    return E_POINTER;
  }
  *value = nullptr;
  if (const HRESULT injected = EnterCall("get_Attributes"); FAILED(injected)) {
    return injected;
  }
  if (NodeKind() != Kind::Element) {
    return UnexpectedCall("IXmlNode::get_Attributes of a node other than an element");
  }
  try {
    *value = MakeObject<AttributeMap>(AsNode(), *this);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

void CollectElements(const Child& node, const WideString& tagName,
                     std::vector<InterfaceRef<IXmlNode>>& found) {
  if (node.part->NodeKind() != DomNode::Kind::Element) {
    return;
  }
  if (node.part->Text() == tagName) {
    found.push_back(node.node);
  }
  for (const Child& child : node.part->children_) {
    CollectElements(child, tagName, found);
  }
}

// A new node of the document, owned by the Child.
template <class Node> Child NewNode(DomNode::Kind kind, const void* document, WideString text) {
  // The Child takes over the creation reference; the analyzer cannot follow
  // a reference count into it.
  // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks)
  return Own(MakeObject<Node>(kind, document, std::move(text)));
}

void DomNode::SetAttributeValue(const WideString& name, const WideString& value) {
  // An attribute's value is its text children; an empty one has none.
  std::vector<Child> text;
  if (!value.empty()) {
    text.push_back(NewNode<TextNode>(Kind::Text, document_, value));
    text.back().part->attached_ = true;
  }
  for (Child& attribute : attributes_) {
    if (attribute.part->text_ == name) {
      attribute.part->children_.swap(text);
      return;
    }
  }
  Child attribute = NewNode<AttributeNode>(Kind::Attribute, document_, name);
  attribute.part->children_.swap(text);
  attributes_.push_back(std::move(attribute));
}

// The document is a node too: the module appends its root element to it.
class XmlDocument final : public NodeObject<IXmlDocument, IXmlNode> {
public:
  XmlDocument() : NodeObject(Kind::Document, this, WideString()) {}

  void SetRoot(Child root) {
    root.part->attached_ = true;
    children_.push_back(std::move(root));
  }
  const DomNode* Root() const { return children_.empty() ? nullptr : children_.front().part; }

  HRESULT STDMETHODCALLTYPE CreateTextNode(HSTRING data, IXmlText** newTextNode) noexcept override {
    if (newTextNode == nullptr) {
      return E_POINTER;
    }
    *newTextNode = nullptr;
    if (const HRESULT injected = EnterCall("CreateTextNode"); FAILED(injected)) {
      return injected;
    }
    try {
      // The node keeps its own copy: the string may be a reference.
      *newTextNode = MakeObject<TextNode>(DomNode::Kind::Text, Identity(), TextOf(data));
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE CreateElement(HSTRING tagName, IXmlElement** element) noexcept override {
    if (element == nullptr) {
      return E_POINTER;
    }
    *element = nullptr;
    if (const HRESULT injected = EnterCall("CreateElement"); FAILED(injected)) {
      return injected;
    }
    if (WindowsGetStringRawBuffer(tagName, nullptr)[0] == 0) {
      return E_INVALIDARG; // the platform refuses an empty name
    }
    try {
      auto* made = MakeObject<ElementNode>(DomNode::Kind::Element, Identity(), TextOf(tagName));
      made->selfClosing_ = true; // written <name/> while empty, as the platform does
      *element = made;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetElementsByTagName(HSTRING tagName, IXmlNodeList** elements) noexcept override {
    if (elements == nullptr) {
      return E_POINTER;
    }
    *elements = nullptr;
    if (const HRESULT injected = EnterCall("GetElementsByTagName"); FAILED(injected)) {
      return injected;
    }
    try {
      std::vector<InterfaceRef<IXmlNode>> found;
      if (!children_.empty()) {
        CollectElements(children_.front(), TextOf(tagName), found);
      }
      *elements = MakeObject<NodeList>(std::move(found));
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_Doctype(IInspectable** value) noexcept override {
    return Refuse("IXmlDocument::get_Doctype", value);
  }
  HRESULT STDMETHODCALLTYPE get_Implementation(IInspectable** value) noexcept override {
    return Refuse("IXmlDocument::get_Implementation", value);
  }
  HRESULT STDMETHODCALLTYPE get_DocumentElement(IXmlElement** value) noexcept override {
    return Refuse("IXmlDocument::get_DocumentElement", value);
  }
  HRESULT STDMETHODCALLTYPE CreateDocumentFragment(IInspectable** fragment) noexcept override {
    return Refuse("IXmlDocument::CreateDocumentFragment", fragment);
  }
  HRESULT STDMETHODCALLTYPE CreateComment(HSTRING /*data*/, IInspectable** comment) noexcept override {
    return Refuse("IXmlDocument::CreateComment", comment);
  }
  HRESULT STDMETHODCALLTYPE CreateProcessingInstruction(HSTRING /*target*/, HSTRING /*data*/,
                                                        IInspectable** instruction) noexcept override {
    return Refuse("IXmlDocument::CreateProcessingInstruction", instruction);
  }
  HRESULT STDMETHODCALLTYPE CreateAttribute(HSTRING /*name*/, IInspectable** attribute) noexcept override {
    return Refuse("IXmlDocument::CreateAttribute", attribute);
  }
  HRESULT STDMETHODCALLTYPE CreateEntityReference(HSTRING /*name*/, IInspectable** entity) noexcept override {
    return Refuse("IXmlDocument::CreateEntityReference", entity);
  }
  HRESULT STDMETHODCALLTYPE CreateCDataSection(HSTRING /*data*/, IInspectable** section) noexcept override {
    return Refuse("IXmlDocument::CreateCDataSection", section);
  }
  HRESULT STDMETHODCALLTYPE get_DocumentUri(HSTRING* value) noexcept override {
    return Refuse("IXmlDocument::get_DocumentUri", value);
  }
  HRESULT STDMETHODCALLTYPE CreateAttributeNS(IInspectable* /*namespaceUri*/, HSTRING /*name*/,
                                              IInspectable** attribute) noexcept override {
    return Refuse("IXmlDocument::CreateAttributeNS", attribute);
  }
  HRESULT STDMETHODCALLTYPE CreateElementNS(IInspectable* /*namespaceUri*/, HSTRING /*name*/,
                                            IXmlElement** element) noexcept override {
    return Refuse("IXmlDocument::CreateElementNS", element);
  }
  HRESULT STDMETHODCALLTYPE GetElementById(HSTRING /*elementId*/, IXmlElement** element) noexcept override {
    return Refuse("IXmlDocument::GetElementById", element);
  }
  HRESULT STDMETHODCALLTYPE ImportNode(IXmlNode* /*node*/, boolean /*deep*/,
                                       IXmlNode** newNode) noexcept override {
    return Refuse("IXmlDocument::ImportNode", newNode);
  }

  const void* Identity() const noexcept { return Document(); }

private:
  ~XmlDocument() override = default;
};

// Building the templates.
Child NewElement(const XmlDocument& document, const WCHAR* name) {
  return NewNode<ElementNode>(DomNode::Kind::Element, document.Identity(), WideString(name));
}

const Child& AddChild(const Child& parent, Child child) {
  child.part->attached_ = true;
  parent.part->children_.push_back(std::move(child));
  return parent.part->children_.back();
}

// The platform's own shape: <toast><visual><binding template="..."> with an
// <image id="1" src=""/> for the image template, then two empty texts.
InterfaceRef<XmlDocument> MakeTemplate(const WCHAR* templateName, bool withImage) {
  auto document = InterfaceRef<XmlDocument>::TakeOver(MakeObject<XmlDocument>());
  const XmlDocument& owner = *document.Get();
  Child toast = NewElement(owner, WIDE("toast"));
  const Child& visual = AddChild(toast, NewElement(owner, WIDE("visual")));
  const Child& binding = AddChild(visual, NewElement(owner, WIDE("binding")));
  binding.part->SetAttributeValue(WIDE("template"), templateName);
  if (withImage) {
    const Child& image = AddChild(binding, NewElement(owner, WIDE("image")));
    image.part->SetAttributeValue(WIDE("id"), WIDE("1"));
    image.part->SetAttributeValue(WIDE("src"), WIDE(""));
    image.part->selfClosing_ = true;
  }
  for (const WCHAR* id : {WIDE("1"), WIDE("2")}) {
    const Child& text = AddChild(binding, NewElement(owner, WIDE("text")));
    text.part->SetAttributeValue(WIDE("id"), id);
  }
  document->SetRoot(std::move(toast));
  return document;
}

// Serialization.
void Write(const DomNode& node, std::string& out) {
  if (node.NodeKind() == DomNode::Kind::Text) {
    AppendXmlEscaped(out, Narrow(node.Text()), XmlPlace::Text);
    return;
  }
  const std::string name = Narrow(node.Text());
  out += '<';
  out += name;
  for (const Child& attribute : node.attributes_) {
    out += ' ';
    out += Narrow(attribute.part->Text());
    out += "=\"";
    AppendXmlEscaped(out, Narrow(attribute.part->JoinedText()), XmlPlace::Attribute);
    out += '"';
  }
  if (node.children_.empty() && node.selfClosing_) {
    out += "/>";
    return;
  }
  out += '>';
  for (const Child& child : node.children_) {
    Write(*child.part, out);
  }
  out += "</";
  out += name;
  out += '>';
}

WideString AttributeOf(const DomNode& node, const WCHAR* name) {
  const DomNode* attribute = node.Attribute(name);
  return attribute == nullptr ? WideString() : attribute->JoinedText();
}

void View(const DomNode& node, ContentView& view, bool& imageSeen) {
  if (node.NodeKind() != DomNode::Kind::Element) {
    return;
  }
  const WideString& name = node.Text();
  if (name == WIDE("toast")) {
    view.launch = AttributeOf(node, WIDE("launch"));
    view.duration = AttributeOf(node, WIDE("duration"));
    view.scenario = AttributeOf(node, WIDE("scenario"));
  } else if (name == WIDE("text")) {
    if (AttributeOf(node, WIDE("placement")) == WIDE("attribution")) {
      view.attribution = node.JoinedText();
    } else {
      view.texts.push_back(node.JoinedText());
    }
  } else if (name == WIDE("image") && !imageSeen) {
    imageSeen = true;
    view.image = AttributeOf(node, WIDE("src"));
  } else if (name == WIDE("progress")) {
    // As written: the toast resolves bound values from its data.
    view.progress = ContentView::Progress{
        true, AttributeOf(node, WIDE("title")), AttributeOf(node, WIDE("value")),
        AttributeOf(node, WIDE("valueStringOverride")), AttributeOf(node, WIDE("status"))};
  } else if (name == WIDE("audio")) {
    view.silent = AttributeOf(node, WIDE("silent")) == WIDE("true");
  } else if (name == WIDE("action")) {
    view.actions.push_back(ContentView::Action{AttributeOf(node, WIDE("content")),
                                               AttributeOf(node, WIDE("arguments")),
                                               AttributeOf(node, WIDE("hint-inputId"))});
  } else if (name == WIDE("input")) {
    view.inputs.push_back(ContentView::Input{AttributeOf(node, WIDE("id")),
                                             AttributeOf(node, WIDE("type")),
                                             AttributeOf(node, WIDE("title")),
                                             AttributeOf(node, WIDE("placeHolderContent")),
                                             AttributeOf(node, WIDE("defaultInput")),
                                             {}});
  } else if (name == WIDE("selection") && !view.inputs.empty()) {
    view.inputs.back().choices.push_back(
        ContentView::Choice{AttributeOf(node, WIDE("id")), AttributeOf(node, WIDE("content"))});
  }
  for (const Child& child : node.children_) {
    View(*child.part, view, imageSeen);
  }
}

const XmlDocument* AsStandinDocument(IXmlDocument* document) { return dynamic_cast<XmlDocument*>(document); }

} // namespace

HRESULT CreateTemplateDocument(winrt_toast::ToastTemplateType type, IXmlDocument** document) {
  *document = nullptr;
  const WCHAR* name = nullptr;
  bool withImage = false;
  switch (type) {
  case winrt_toast::ToastTemplateType_ToastImageAndText02:
    name = WIDE("ToastImageAndText02");
    withImage = true;
    break;
  case winrt_toast::ToastTemplateType_ToastText02:
    name = WIDE("ToastText02");
    break;
  default:
    return UnexpectedCall("GetTemplateContent of a template the module does not use");
  }
  try {
    InterfaceRef<XmlDocument> made = MakeTemplate(name, withImage);
    made->AddRef();
    *document = made.Get();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT GetXmlDocumentFactory(REFIID iid, void** factory) {
  // RoActivateInstance asks it for an empty document.
  return QueryDefaultActivationFactory<XmlDocument, IXmlDocument>("ActivateInstance", iid, factory);
}

std::string SerializeDocument(IXmlDocument* document) {
  const XmlDocument* standin = AsStandinDocument(document);
  std::string out;
  if (standin != nullptr && standin->Root() != nullptr) {
    Write(*standin->Root(), out);
  }
  return out;
}

ContentView ViewDocument(IXmlDocument* document) {
  const XmlDocument* standin = AsStandinDocument(document);
  ContentView view;
  bool imageSeen = false;
  if (standin != nullptr && standin->Root() != nullptr) {
    View(*standin->Root(), view, imageSeen);
  }
  return view;
}

} // namespace standin
