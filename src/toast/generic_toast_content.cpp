#include "toast/generic_toast_content.h"

#include "platform/activation_factory.h"
#include "platform/string_reference.h"
#include "platform/toast_exception.h"
#include "toast/desktop_hints.h"
#include "toast/toast_content.h"
#include "toast/toast_progress.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

using winrt_dom::IXmlDocument;
using winrt_dom::IXmlElement;
using winrt_dom::IXmlNode;

namespace {

constexpr WCHAR kXmlDocumentClass[] = WIDE("Windows.Data.Xml.Dom.XmlDocument");

std::size_t LengthOf(PCWSTR text) noexcept {
  return text == nullptr ? 0 : std::char_traits<WCHAR>::length(text);
}

// One element of the document under construction, with its node identity.
struct Element {
  InterfaceRef<IXmlElement> element;
  InterfaceRef<IXmlNode> node;
};

class DocumentBuilder {
public:
  DocumentBuilder() : document_(ActivateInstance<IXmlDocument>(kXmlDocumentClass)) {}

  template <std::size_t Size> Element Create(const WCHAR (&tagName)[Size]) {
    Element made;
    {
      const StringReference name(tagName);
      RaiseIfFailed(document_->CreateElement(name.Get(), made.element.Put()));
    }
    made.node = made.element.Query<IXmlNode>();
    return made;
  }

  // The element's attribute, with the value copied by the platform.
  template <std::size_t Size>
  static void SetAttribute(const Element& element, const WCHAR (&name)[Size], PCWSTR value) {
    const StringReference attribute(name);
    const StringReference text = StringReference::Of(value);
    RaiseIfFailed(element.element->SetAttribute(attribute.Get(), text.Get()));
  }

  static void Append(IXmlNode* parent, const Element& child) {
    InterfaceRef<IXmlNode> appended;
    RaiseIfFailed(parent->AppendChild(child.node.Get(), appended.Put()));
  }

  // <text> holding text, appended to parent.
  Element AppendText(const Element& parent, PCWSTR text) {
    Element element = Create(WIDE("text"));
    const StringReference data = StringReference::Of(text);
    ::AppendText(document_.Get(), element.node.Get(), data);
    Append(parent.node.Get(), element);
    return element;
  }

  // <input id type [title] [placeHolderContent] [defaultInput]>, with a
  // selection's <selection id content/> children, appended to parent.
  void AppendInput(const Element& parent, const BrevanoteInput& input) {
    const Element element = Create(WIDE("input"));
    SetAttribute(element, WIDE("id"), input.id);
    const bool isSelection = input.type == BrevanoteInputSelection;
    SetAttribute(element, WIDE("type"), isSelection ? WIDE("selection") : WIDE("text"));
    if (HasText(input.title)) {
      SetAttribute(element, WIDE("title"), input.title);
    }
    if (!isSelection && HasText(input.placeholder)) {
      SetAttribute(element, WIDE("placeHolderContent"), input.placeholder);
    }
    if (HasText(input.defaultValue)) {
      SetAttribute(element, WIDE("defaultInput"), input.defaultValue);
    }
    for (uint32_t index = 0; isSelection && index < input.choiceCount; ++index) {
      const Element choice = Create(WIDE("selection"));
      SetAttribute(choice, WIDE("id"), input.choices[index].id);
      SetAttribute(choice, WIDE("content"), input.choices[index].label);
      Append(element.node.Get(), choice);
    }
    Append(parent.node.Get(), element);
  }

  // <image [placement] src>, appended to parent.
  Element AppendImage(const Element& parent, PCWSTR placement, PCWSTR url) {
    Element element = Create(WIDE("image"));
    if (placement != nullptr) {
      SetAttribute(element, WIDE("placement"), placement);
    }
    SetAttribute(element, WIDE("src"), url);
    Append(parent.node.Get(), element);
    return element;
  }

  // <progress [title] value status valueStringOverride>, each value bound
  // to the toast's data, which an update replaces; the title is set once.
  void AppendProgress(const Element& parent, const BrevanoteProgress& progress) {
    const Element element = Create(WIDE("progress"));
    if (HasText(progress.title)) {
      SetAttribute(element, WIDE("title"), progress.title);
    }
    SetAttribute(element, WIDE("value"), WIDE("{progressValue}"));
    SetAttribute(element, WIDE("valueStringOverride"), WIDE("{progressValueString}"));
    SetAttribute(element, WIDE("status"), WIDE("{progressStatus}"));
    Append(parent.node.Get(), element);
  }

  InterfaceRef<IXmlDocument> Document() const { return document_; }

private:
  InterfaceRef<IXmlDocument> document_;
};

// A picture's "file:///" URL, composed when the path is given.
class PictureUrl {
public:
  explicit PictureUrl(PCWSTR path) : given_(HasText(path)) {
    if (given_) {
      ComposeImageUrl(path, url_);
    }
  }
  bool Given() const noexcept { return given_; }
  PCWSTR Url() const noexcept { return url_; }

private:
  bool given_;
  WCHAR url_[MAX_PATH] = {};
};

PCWSTR ScenarioName(int32_t scenario) noexcept {
  switch (scenario) {
  case BrevanoteScenarioReminder:
    return WIDE("reminder");
  case BrevanoteScenarioAlarm:
    return WIDE("alarm");
  case BrevanoteScenarioUrgent:
    return WIDE("urgent");
  default:
    return nullptr;
  }
}

} // namespace

BrevanoteToast ToastOfThisVersion(const BrevanoteToast& host) noexcept {
  BrevanoteToast toast{};
  const std::size_t given = std::min<std::size_t>(host.size, sizeof(toast));
  std::memcpy(&toast, &host, given);
  // A size that ends inside a field leaves part of it the host's and the
  // rest zero: a pointer made of that would point anywhere.
  if (given < offsetof(BrevanoteToast, category) + sizeof(toast.category)) {
    toast.category = nullptr;
  }
  if (given < offsetof(BrevanoteToast, transient) + sizeof(toast.transient)) {
    toast.transient = 0;
  }
  // The inputs are read together: a count without its array is none.
  if (given < offsetof(BrevanoteToast, inputCount) + sizeof(toast.inputCount)) {
    toast.inputs = nullptr;
    toast.inputCount = 0;
  }
  if (given < offsetof(BrevanoteToast, buttonInputIds) + sizeof(toast.buttonInputIds)) {
    toast.buttonInputIds = nullptr;
  }
  // The fourth version's pictures, priority and persistence, each whole or
  // absent.
  if (given < offsetof(BrevanoteToast, heroImagePath) + sizeof(toast.heroImagePath)) {
    toast.heroImagePath = nullptr;
  }
  if (given < offsetof(BrevanoteToast, appLogoPath) + sizeof(toast.appLogoPath)) {
    toast.appLogoPath = nullptr;
  }
  if (given < offsetof(BrevanoteToast, appLogoCircle) + sizeof(toast.appLogoCircle)) {
    toast.appLogoCircle = 0;
  }
  if (given < offsetof(BrevanoteToast, priority) + sizeof(toast.priority)) {
    toast.priority = BrevanotePriorityDefault;
  }
  if (given < offsetof(BrevanoteToast, neverExpire) + sizeof(toast.neverExpire)) {
    toast.neverExpire = 0;
  }
  if (given < offsetof(BrevanoteToast, progress) + sizeof(const void*)) { // a pointer, as wide as any
    toast.progress = nullptr;
  }
  // The fifth version's hints are read together, as the inputs are.
  if (given < offsetof(BrevanoteToast, desktopHintCount) + sizeof(toast.desktopHintCount)) {
    toast.desktopHints = nullptr;
    toast.desktopHintCount = 0;
  }
  if (given < offsetof(BrevanoteToast, noDefaultAction) + sizeof(toast.noDefaultAction)) {
    toast.noDefaultAction = 0;
  }
  if (given < offsetof(BrevanoteToast, bodyMarkup) + sizeof(toast.bodyMarkup)) {
    toast.bodyMarkup = 0;
  }
  return toast;
}

namespace {

// The longest input id, as the header tells the host.
constexpr std::size_t kMaxInputIdLength = 64;

bool SameText(PCWSTR left, PCWSTR right) noexcept {
  return std::char_traits<WCHAR>::compare(left, right, LengthOf(left) + 1) == 0;
}

const BrevanoteInput* FindInput(const BrevanoteToast& toast, uint32_t count, PCWSTR id) noexcept {
  for (uint32_t index = 0; index < count; ++index) {
    if (SameText(toast.inputs[index].id, id)) {
      return &toast.inputs[index];
    }
  }
  return nullptr;
}

bool IsValidChoices(const BrevanoteInput& input) noexcept {
  if (input.choiceCount == 0 || input.choiceCount > BREVANOTE_MAX_CHOICES || input.choices == nullptr) {
    return false;
  }
  bool defaultFound = !HasText(input.defaultValue);
  for (uint32_t index = 0; index < input.choiceCount; ++index) {
    const BrevanoteChoice& choice = input.choices[index];
    if (!HasText(choice.id) || !HasText(choice.label)) {
      return false;
    }
    defaultFound = defaultFound || SameText(choice.id, input.defaultValue);
  }
  return defaultFound;
}

bool IsValidInput(const BrevanoteInput& input) noexcept {
  if (!HasText(input.id) || LengthOf(input.id) > kMaxInputIdLength) {
    return false;
  }
  switch (input.type) {
  case BrevanoteInputText:
    return input.choiceCount == 0;
  case BrevanoteInputSelection:
    return IsValidChoices(input);
  default:
    return false;
  }
}

HRESULT CheckInputs(const BrevanoteToast& toast) noexcept {
  if (toast.inputCount > BREVANOTE_MAX_INPUTS || (toast.inputCount > 0 && toast.inputs == nullptr)) {
    return E_INVALIDARG;
  }
  for (uint32_t index = 0; index < toast.inputCount; ++index) {
    // Each id once: the event keys what was entered by it.
    if (!IsValidInput(toast.inputs[index]) || FindInput(toast, index, toast.inputs[index].id) != nullptr) {
      return E_INVALIDARG;
    }
  }
  if (toast.buttonInputIds == nullptr) {
    return S_OK;
  }
  for (uint32_t index = 0; index < toast.buttonCount; ++index) {
    PCWSTR inputId = toast.buttonInputIds[index];
    if (inputId != nullptr && FindInput(toast, toast.inputCount, inputId) == nullptr) {
      return E_INVALIDARG;
    }
  }
  return S_OK;
}

// What fits behind "file:///" in the image URL's buffer (ComposeImageUrl).
constexpr std::size_t kMaxPicturePathLength = 251;

bool IsValidPicturePath(PCWSTR path) noexcept { return LengthOf(path) <= kMaxPicturePathLength; }

HRESULT CheckPicturesAndPriority(const BrevanoteToast& toast) noexcept {
  if (!IsValidPicturePath(toast.heroImagePath) || !IsValidPicturePath(toast.appLogoPath)) {
    return E_INVALIDARG;
  }
  const bool knownPriority =
      toast.priority >= BrevanotePriorityDefault && toast.priority <= BrevanotePriorityHigh;
  // An expiration and a toast that never expires say opposite things.
  if (!knownPriority || (toast.neverExpire != 0 && toast.expiryMs != 0)) {
    return E_INVALIDARG;
  }
  return S_OK;
}

} // namespace

HRESULT CheckToastContent(const BrevanoteToast& toast) noexcept {
  if (toast.size < BREVANOTE_TOAST_SIZE_V1 || toast.title == nullptr || toast.body == nullptr) {
    return E_INVALIDARG;
  }
  if (toast.buttonCount > BREVANOTE_MAX_BUTTONS || (toast.buttonCount > 0 && toast.buttons == nullptr)) {
    return E_INVALIDARG;
  }
  for (uint32_t index = 0; index < toast.buttonCount; ++index) {
    if (toast.buttons[index].label == nullptr || toast.buttons[index].arguments == nullptr) {
      return E_INVALIDARG;
    }
  }
  const bool knownDuration =
      toast.duration == BrevanoteDurationDefault || toast.duration == BrevanoteDurationLong;
  const bool knownScenario =
      toast.scenario >= BrevanoteScenarioDefault && toast.scenario <= BrevanoteScenarioUrgent;
  if (!knownDuration || !knownScenario) {
    return E_INVALIDARG;
  }
  if (LengthOf(toast.tag) > BREVANOTE_MAX_LABEL_LENGTH ||
      LengthOf(toast.group) > BREVANOTE_MAX_LABEL_LENGTH ||
      LengthOf(toast.category) > BREVANOTE_MAX_CATEGORY_LENGTH) {
    return E_INVALIDARG;
  }
  if (const HRESULT pictures = CheckPicturesAndPriority(toast); FAILED(pictures)) {
    return pictures;
  }
  if (toast.progress != nullptr) {
    // An update finds the toast by its tag, so the host must name one.
    if (FAILED(CheckProgress(*toast.progress)) || !HasText(toast.tag)) {
      return E_INVALIDARG;
    }
  }
  if (const HRESULT hints = CheckDesktopHints(toast); FAILED(hints)) {
    return hints;
  }
  return CheckInputs(toast);
}

namespace {

// What keeps a toast that never expires on screen on Windows: the reminder
// scenario, which Windows honours only on a toast with a button, and only
// where the host chose no scenario of its own.
bool NeverExpiresAsReminder(const BrevanoteToast& toast) noexcept {
  return toast.neverExpire != 0 && toast.buttonCount > 0 && toast.scenario == BrevanoteScenarioDefault;
}

} // namespace

InterfaceRef<IXmlDocument> BuildGenericToastContent(const BrevanoteToast& toast) {
  // The URLs first: a path too long is refused before anything is made.
  const PictureUrl image(toast.imagePath);
  const PictureUrl appLogo(toast.appLogoPath);
  const PictureUrl hero(toast.heroImagePath);

  DocumentBuilder builder;
  const Element root = builder.Create(WIDE("toast"));
  if (HasText(toast.launchArguments)) {
    DocumentBuilder::SetAttribute(root, WIDE("launch"), toast.launchArguments);
  }
  if (toast.duration == BrevanoteDurationLong) {
    DocumentBuilder::SetAttribute(root, WIDE("duration"), WIDE("long"));
  }
  if (PCWSTR scenario =
          ScenarioName(NeverExpiresAsReminder(toast) ? BrevanoteScenarioReminder : toast.scenario)) {
    DocumentBuilder::SetAttribute(root, WIDE("scenario"), scenario);
  }
  {
    const InterfaceRef<IXmlNode> documentNode = builder.Document().Query<IXmlNode>();
    DocumentBuilder::Append(documentNode.Get(), root);
  }

  const Element visual = builder.Create(WIDE("visual"));
  DocumentBuilder::Append(root.node.Get(), visual);
  // Windows 10 and later show buttons only on this template.
  const Element binding = builder.Create(WIDE("binding"));
  DocumentBuilder::SetAttribute(binding, WIDE("template"), WIDE("ToastGeneric"));
  DocumentBuilder::Append(visual.node.Get(), binding);
  if (image.Given()) {
    // Where the legacy image-and-text template puts its image, unless the
    // app logo takes that place: then inline, below the texts.
    builder.AppendImage(binding, appLogo.Given() ? nullptr : WIDE("appLogoOverride"), image.Url());
  }
  if (appLogo.Given()) {
    const Element logo = builder.AppendImage(binding, WIDE("appLogoOverride"), appLogo.Url());
    if (toast.appLogoCircle != 0) {
      DocumentBuilder::SetAttribute(logo, WIDE("hint-crop"), WIDE("circle"));
    }
  }
  if (hero.Given()) {
    builder.AppendImage(binding, WIDE("hero"), hero.Url());
  }
  builder.AppendText(binding, toast.title);
  builder.AppendText(binding, toast.body);
  if (HasText(toast.attribution)) {
    const Element attribution = builder.AppendText(binding, toast.attribution);
    DocumentBuilder::SetAttribute(attribution, WIDE("placement"), WIDE("attribution"));
  }
  if (toast.progress != nullptr) {
    builder.AppendProgress(binding, ProgressOfThisVersion(*toast.progress));
  }

  if (toast.silent != 0) {
    const Element audio = builder.Create(WIDE("audio"));
    DocumentBuilder::SetAttribute(audio, WIDE("silent"), WIDE("true"));
    DocumentBuilder::Append(root.node.Get(), audio);
  }
  if (toast.buttonCount > 0 || toast.inputCount > 0) {
    const Element actions = builder.Create(WIDE("actions"));
    // The platform wants the inputs before the buttons.
    for (uint32_t index = 0; index < toast.inputCount; ++index) {
      builder.AppendInput(actions, toast.inputs[index]);
    }
    for (uint32_t index = 0; index < toast.buttonCount; ++index) {
      const Element action = builder.Create(WIDE("action"));
      DocumentBuilder::SetAttribute(action, WIDE("content"), toast.buttons[index].label);
      DocumentBuilder::SetAttribute(action, WIDE("arguments"), toast.buttons[index].arguments);
      if (toast.buttonInputIds != nullptr && toast.buttonInputIds[index] != nullptr) {
        DocumentBuilder::SetAttribute(action, WIDE("hint-inputId"), toast.buttonInputIds[index]);
      }
      DocumentBuilder::Append(actions.node.Get(), action);
    }
    DocumentBuilder::Append(root.node.Get(), actions);
  }
  return builder.Document();
}
