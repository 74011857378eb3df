// ShowToast with title, body and image path as arbitrary UTF-16: unpaired
// surrogates, inner zeros, control characters, markup, very long strings.
// The content keeps the template's shape whatever the text; the host's
// strings land only in text nodes and the "src" value, as far as their
// first zero; too long an image path is refused with 0x8007007A.
#include "platform/standin/notifications/toast_service.h"
#include "support/fuzz_sandbox.h"
#include "support/standin_control.h"
#include "support/test_screen.h"

#include <optional>

using fuzz::Check;

namespace {

constexpr ToastId kUntouched = 0xDEADBEEFu;
constexpr HRESULT kInsufficientBuffer = static_cast<HRESULT>(0x8007007Au);
constexpr std::size_t kLongestImagePath = 251;

// The markup of a serialized document with the text between tags left out
// and the "src" value blanked: what stays is the template's shape. Markup
// characters in text and values are always escaped, so '<' and '>' only
// ever delimit tags. `textOutsideTexts` tells whether text stood anywhere
// but directly inside a "text" element.
std::vector<std::string> Shape(const std::string& xml, bool& textOutsideTexts) {
  std::vector<std::string> tags;
  textOutsideTexts = false;
  std::size_t at = 0;
  while (at < xml.size()) {
    const std::size_t open = xml.find('<', at);
    const std::size_t textEnd = open == std::string::npos ? xml.size() : open;
    if (textEnd > at) {
      const bool insideText = !tags.empty() && tags.back().rfind("<text ", 0) == 0;
      textOutsideTexts = textOutsideTexts || !insideText;
    }
    if (open == std::string::npos) {
      break;
    }
    const std::size_t close = xml.find('>', open);
    Check(close != std::string::npos, "an unterminated tag");
    std::string tag = xml.substr(open, close - open + 1);
    const std::size_t source = tag.find(" src=\"");
    if (source != std::string::npos) {
      const std::size_t valueEnd = tag.find('"', source + 6);
      Check(valueEnd != std::string::npos, "an unterminated attribute value");
      tag.replace(source + 6, valueEnd - (source + 6), "#");
    }
    tags.push_back(tag);
    at = close + 1;
  }
  return tags;
}

std::string ShownXml() {
  for (const standin::ScreenAction& action : standin::ScreenLog()) {
    if (action.kind == standin::ScreenAction::Shown) {
      return action.xml;
    }
  }
  fuzz::Fail("nothing was shown");
}

// The shape of each template, from a toast with plain text.
const std::vector<std::string>& TemplateShape(bool withImage) {
  static std::optional<std::vector<std::string>> shapes[2];
  std::optional<std::vector<std::string>>& shape = shapes[withImage ? 1 : 0];
  if (!shape) {
    fuzz::BeginInput();
    Check(RoInitialize(RO_INIT_SINGLETHREADED) >= 0, "no runtime");
    ToastId id = 0;
    Check(ShowToast(WIDE("t"), WIDE("b"), withImage ? WIDE("i") : nullptr, 0, &id) == S_OK, "a plain toast");
    bool outside = false;
    shape = Shape(ShownXml(), outside);
    fuzz::EndInput();
  }
  return *shape;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const WideString title = input.Text(600);
  const WideString body = input.Text(600);
  const unsigned imageKind = input.Byte() % 3;
  const WideString image = imageKind == 2 ? input.Text(300) : WideString();
  const auto lifetime = static_cast<INT32>(input.Word());
  const WCHAR* imagePath = imageKind == 0 ? nullptr : image.c_str();

  const WideString shownImage = fuzz::UpToZero(image);
  const bool hasImage = imagePath != nullptr && !shownImage.empty();
  const std::vector<std::string>& expectedShape = TemplateShape(hasImage);

  fuzz::BeginInput();
  Check(RoInitialize(RO_INIT_SINGLETHREADED) >= 0, "no runtime");
  ToastId id = kUntouched;
  const HRESULT hr = ShowToast(title.c_str(), body.c_str(), imagePath, lifetime, &id);
  if (hasImage && shownImage.size() > kLongestImagePath) {
    Check(hr == kInsufficientBuffer, "too long an image path answers 0x8007007A");
    Check(id == kUntouched, "a failed ShowToast leaves the id variable alone");
    Check(standin::ScreenLog().empty(), "nothing shown for a refused image path");
  } else {
    Check(hr == S_OK, "ShowToast succeeds for any text");
    const auto toast = standin::LatestShown();
    Check(static_cast<bool>(toast), "the toast is on screen");
    const standin::ContentView view = toast->Content();
    Check(view.texts == std::vector<WideString>{fuzz::UpToZero(title), fuzz::UpToZero(body)},
          "title and body are the two texts, as far as their first zero");
    Check(view.image == (hasImage ? u"file:///" + shownImage : WideString()),
          "the image source is \"file:///\" and the path");
    bool textOutsideTexts = false;
    Check(Shape(ShownXml(), textOutsideTexts) == expectedShape, "the content has the template's shape");
    Check(!textOutsideTexts, "the host's text only in text nodes");
    HideToast(id);
    Check(standin::OnScreen().empty(), "HideToast takes the toast down");
  }
  fuzz::EndInput();
  return 0;
}
