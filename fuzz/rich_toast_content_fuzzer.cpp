// ShowToastWithContent with every field of the content struct arbitrary:
// strings of any UTF-16 (null, empty, inner zeros, markup), button counts
// beyond the limit and buttons with null fields, unknown durations and
// scenarios, categories around their 64-character bound, any transience,
// and any size: below the first version's, the first version's, between
// it and the current struct's (a field cut by the size), the current one's
// or any. The struct lies at the end of a heap block of exactly its size,
// or is followed by bytes of the input or by a valid poison category and
// transience, so that reading past `size` is caught or changes the toast.
// The call refuses exactly a struct the content cannot hold with
// E_INVALIDARG, refuses too long an image path with 0x8007007A, or shows
// a toast whose texts, buttons, launch arguments, tag, group and category
// are the host's strings as far as their first zero, with the host's text
// only in text elements, and the category and transience only where the
// size covers them whole; removal by id then takes it off the screen and
// out of the history, and nothing is left behind.
#include "platform/standin/notifications/toast_service.h"
#include "support/fuzz_sandbox.h"
#include "support/standin_control.h"
#include "support/test_screen.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using fuzz::Check;

namespace {

constexpr ToastId kUntouched = 0xDEADBEEFu;
constexpr HRESULT kInsufficientBuffer = static_cast<HRESULT>(0x8007007Au);
const std::string kAppId = "Zalvorink Lab.QRN.Toasts";
// What lies past a struct that ends before its second version's fields:
// valid, so that a module reading it shows it rather than crashing.
constexpr WCHAR kPoisonCategory[] = u"poison.read.past.size";
constexpr std::size_t kCategoryEnd = offsetof(BrevanoteToast, category) + sizeof(BrevanoteToast::category);
constexpr std::size_t kTransientEnd = offsetof(BrevanoteToast, transient) + sizeof(BrevanoteToast::transient);

// A string field: absent, empty, or arbitrary text.
struct Field {
  bool present = false;
  WideString text;
  const WCHAR* Pointer() const { return present ? text.c_str() : nullptr; }
  WideString Shown() const { return present ? fuzz::UpToZero(text) : WideString(); }
};

WideString Decimal(ToastId id) {
  const std::string digits = std::to_string(id);
  return {digits.begin(), digits.end()};
}

// "bn", the process's five-character mark, "-" and the id.
bool IsModuleTag(const WideString& tag, ToastId id) {
  const WideString suffix = u"-" + Decimal(id);
  return tag.size() == 2 + 5 + suffix.size() && tag.compare(0, 2, u"bn") == 0 &&
         tag.compare(tag.size() - suffix.size(), suffix.size(), suffix) == 0;
}

Field ReadField(fuzz::Input& input, std::size_t maxUnits) {
  Field field;
  const unsigned kind = input.Byte() % 3;
  field.present = kind != 0;
  if (kind == 2) {
    field.text = input.Text(maxUnits);
  }
  return field;
}

// A category: absent, empty, any text, or one of 62 to 66 characters
// without a zero, at the bound.
Field ReadCategory(fuzz::Input& input) {
  if (input.Byte() % 2 == 0) {
    return ReadField(input, 130);
  }
  Field field;
  field.present = true;
  const std::size_t length = 62 + input.Byte() % 5;
  while (field.text.size() < length) {
    const WCHAR unit = input.Unit();
    field.text.push_back(unit == 0 ? u'.' : unit);
  }
  return field;
}

// The struct's size by `kind` and, where it needs them, the input's bytes.
uint32_t ChooseSize(unsigned kind, uint32_t any, fuzz::Input& input) {
  constexpr auto kFirst = static_cast<uint32_t>(BREVANOTE_TOAST_SIZE_V1);
  constexpr auto kWhole = static_cast<uint32_t>(sizeof(BrevanoteToast));
  switch (kind) {
  case 0:
    return any;
  case 1:
    return input.Word() % kFirst;
  case 2:
    return kFirst;
  case 3:
    return kFirst + 1 + input.Word() % (kWhole - kFirst - 1);
  default:
    return kWhole;
  }
}

// The host's struct as far as its size, where the module finds it: at the
// end of a block of exactly that size (ASan reports any read past it), or
// followed by the input's bytes or by the poison, up to a whole struct and
// beyond.
class HostStruct {
public:
  HostStruct(const BrevanoteToast& content, fuzz::Input& input) {
    const std::size_t given = std::min<std::size_t>(content.size, sizeof(content));
    const unsigned layout = input.Byte() % 3;
    // The size field itself is always read.
    const std::size_t copied = std::max(given, sizeof(content.size));
    const std::size_t length = layout == 0 ? copied : sizeof(content) + 16;
    bytes_ = std::make_unique<unsigned char[]>(length);
    if (layout == 1) {
      for (std::size_t at = 0; at < length; ++at) {
        bytes_[at] = input.Byte();
      }
    } else if (layout == 2) {
      BrevanoteToast poison{};
      std::memset(static_cast<void*>(&poison), 0xA5, sizeof(poison));
      poison.category = kPoisonCategory;
      poison.transient = 1;
      std::memset(bytes_.get(), 0xA5, length);
      std::memcpy(bytes_.get(), &poison, sizeof(poison));
    }
    std::memcpy(bytes_.get(), &content, copied);
  }
  const BrevanoteToast* Get() const { return reinterpret_cast<const BrevanoteToast*>(bytes_.get()); }

private:
  std::unique_ptr<unsigned char[]> bytes_;
};

// Whether any character data stands outside a "text" element: markup
// characters in the host's strings are always escaped, so '<' only ever
// opens a tag.
bool TextOutsideTexts(const std::string& xml) {
  std::vector<std::string> open;
  std::size_t at = 0;
  while (at < xml.size()) {
    const std::size_t tag = xml.find('<', at);
    const std::size_t textEnd = tag == std::string::npos ? xml.size() : tag;
    if (textEnd > at && (open.empty() || open.back() != "text")) {
      return true;
    }
    if (tag == std::string::npos) {
      break;
    }
    const std::size_t close = xml.find('>', tag);
    Check(close != std::string::npos, "an unterminated tag");
    const std::string inside = xml.substr(tag + 1, close - tag - 1);
    if (!inside.empty() && inside[0] == '/') {
      Check(!open.empty(), "a closing tag without an open one");
      open.pop_back();
    } else if (inside.empty() || inside.back() != '/') {
      open.push_back(inside.substr(0, inside.find(' ')));
    }
    at = close + 1;
  }
  return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const Field title = ReadField(input, 300);
  const Field body = ReadField(input, 300);
  const Field image = ReadField(input, 300);
  const Field attribution = ReadField(input, 100);
  const Field launch = ReadField(input, 100);
  const Field tag = ReadField(input, 80);
  const Field group = ReadField(input, 80);
  const unsigned buttonCount = input.Byte() % 8;
  std::vector<Field> labels;
  std::vector<Field> arguments;
  for (unsigned index = 0; index < buttonCount; ++index) {
    labels.push_back(ReadField(input, 40));
    arguments.push_back(ReadField(input, 40));
  }
  std::vector<BrevanoteButton> buttons;
  for (unsigned index = 0; index < buttonCount; ++index) {
    buttons.push_back(BrevanoteButton{labels[index].Pointer(), arguments[index].Pointer()});
  }
  BrevanoteToast content{};
  const unsigned sizeKind = input.Byte() % 8;
  const uint32_t anySize = sizeKind == 0 ? input.Word() : 0;
  content.title = title.Pointer();
  content.body = body.Pointer();
  content.imagePath = image.Pointer();
  content.attribution = attribution.Pointer();
  content.launchArguments = launch.Pointer();
  content.tag = tag.Pointer();
  content.group = group.Pointer();
  content.buttons = buttonCount == 0 && input.Byte() % 2 == 0 ? nullptr : buttons.data();
  content.buttonCount = buttonCount;
  content.expiryMs = input.Byte() % 2 == 0 ? 0 : input.Word();
  content.duration = static_cast<int32_t>(input.Byte() % 4) - 1;
  content.scenario = static_cast<int32_t>(input.Byte() % 6) - 1;
  content.silent = static_cast<int32_t>(input.Byte() % 3);
  // Read after the first version's fields, so that older seeds keep them.
  content.size = ChooseSize(sizeKind, anySize, input);
  const Field category = ReadCategory(input);
  content.category = category.Pointer();
  const unsigned transience = input.Byte() % 3;
  content.transient = transience == 2 ? static_cast<int32_t>(input.Word()) : static_cast<int32_t>(transience);
  const HostStruct host(content, input);
  // What of the second version the size covers whole.
  const WideString givenCategory = content.size >= kCategoryEnd ? category.Shown() : WideString();
  const bool givenTransient = content.size >= kTransientEnd && content.transient != 0;

  fuzz::BeginInput();
  Check(RoInitialize(RO_INIT_SINGLETHREADED) >= 0, "no runtime");
  ToastId id = kUntouched;
  const HRESULT hr = ShowToastWithContent(host.Get(), &id);
  bool buttonsIncomplete = false;
  for (unsigned index = 0; index < buttonCount && buttonCount <= BREVANOTE_MAX_BUTTONS; ++index) {
    buttonsIncomplete = buttonsIncomplete || !labels[index].present || !arguments[index].present;
  }
  const bool refusable = content.size < BREVANOTE_TOAST_SIZE_V1 || !title.present || !body.present ||
                         buttonCount > BREVANOTE_MAX_BUTTONS || buttonsIncomplete || content.duration < 0 ||
                         content.duration > 1 || content.scenario < 0 || content.scenario > 3 ||
                         tag.Shown().size() > BREVANOTE_MAX_LABEL_LENGTH ||
                         group.Shown().size() > BREVANOTE_MAX_LABEL_LENGTH ||
                         givenCategory.size() > BREVANOTE_MAX_CATEGORY_LENGTH;
  Check((hr == E_INVALIDARG) == refusable, "E_INVALIDARG exactly for a struct the content cannot hold");
  if (hr == E_INVALIDARG) {
    Check(id == kUntouched && standin::ScreenLog().empty(), "a refused struct shows nothing");
  } else if (hr == kInsufficientBuffer) {
    Check(image.Shown().size() > 251, "0x8007007A only for an image path beyond 251 characters");
    Check(id == kUntouched && standin::ScreenLog().empty(), "a refused image path shows nothing");
  } else {
    Check(hr == S_OK, "ShowToastWithContent succeeds for any text");
    const auto toast = standin::LatestShown();
    Check(static_cast<bool>(toast), "the toast is on screen");
    const standin::ContentView view = toast->Content();
    Check(view.texts == std::vector<WideString>{title.Shown(), body.Shown()}, "title and body are the texts");
    Check(view.attribution == attribution.Shown(), "the attribution line");
    Check(view.launch == launch.Shown(), "the launch arguments");
    Check(view.image == (image.Shown().empty() ? WideString() : u"file:///" + image.Shown()), "the image");
    Check(view.actions.size() == buttonCount, "one action per button");
    for (unsigned index = 0; index < buttonCount; ++index) {
      Check(view.actions[index].label == labels[index].Shown() &&
                view.actions[index].arguments == arguments[index].Shown(),
            "each button's label and arguments");
    }
    Check(view.silent == (content.silent != 0), "silent as asked");
    Check(tag.Shown().empty() ? IsModuleTag(view.tag, id) : view.tag == tag.Shown(), "the tag");
    Check(view.group == (group.Shown().empty() ? WideString(u"Brevanote") : group.Shown()), "the group");
    Check((view.expiresAt != 0) == (content.expiryMs != 0), "an expiration exactly when asked for");
    Check(view.category == givenCategory, "the category as given where the size covers it, else none");
    Check(view.expiresOnReboot == givenTransient, "transient as asked where the size covers it, else not");
    Check(!TextOutsideTexts(toast->ContentXml()), "the host's text only in text elements");
    Check(RemoveToast(id) == S_OK, "removal by id");
    Check(standin::OnScreen().empty() && standin::History(kAppId).empty(), "removed from screen and history");
  }
  fuzz::EndInput();
  return 0;
}
