// ShowToastWithContent with every field of the content struct arbitrary:
// strings of any UTF-16 (null, empty, inner zeros, markup), button counts
// beyond the limit and buttons with null fields, unknown durations and
// scenarios, categories around their 64-character bound, any transience,
// up to seven inputs (text boxes, selections of up to six choices, an
// unknown type, ids around their 64-character bound or another input's, a
// default that is a choice's id or any text) and buttons beside an input,
// none or any text; a hero image and an app logo around their 251-character
// bound, any circle, priority and never-expire; a progress bar of any size,
// value (NaN, bounds, any bits), value text, status and title, which an
// update then moves; and any size: below the first version's, the first version's,
// between it and the current struct's (a field cut by the size), the current one's or any. The struct lies at
// the end of a heap block of exactly its size, or is followed by bytes of the input or by a valid poison
// category and transience, so that reading past `size` is caught or changes the toast. The call refuses
// exactly a struct the content cannot hold with E_INVALIDARG, refuses too long an image path with 0x8007007A,
// or shows a toast whose texts, buttons, launch arguments, tag, group and category are the host's strings as
// far as their first zero, with the host's text only in text elements, and the category, transience, inputs,
// pictures, priority, never-expire and progress bar only where the size covers them whole; removal by id then
// takes it off the screen and out of the history, and nothing is left behind.
#include "platform/standin/notifications/toast_service.h"
#include "support/fuzz_sandbox.h"
#include "support/standin_control.h"
#include "support/test_screen.h"

#include <algorithm>
#include <cmath>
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
constexpr std::size_t kInputsEnd = offsetof(BrevanoteToast, inputCount) + sizeof(BrevanoteToast::inputCount);
constexpr std::size_t kButtonInputIdsEnd =
    offsetof(BrevanoteToast, buttonInputIds) + sizeof(BrevanoteToast::buttonInputIds);
constexpr std::size_t kHeroEnd =
    offsetof(BrevanoteToast, heroImagePath) + sizeof(BrevanoteToast::heroImagePath);
constexpr std::size_t kLogoEnd = offsetof(BrevanoteToast, appLogoPath) + sizeof(BrevanoteToast::appLogoPath);
constexpr std::size_t kCircleEnd =
    offsetof(BrevanoteToast, appLogoCircle) + sizeof(BrevanoteToast::appLogoCircle);
constexpr std::size_t kPriorityEnd = offsetof(BrevanoteToast, priority) + sizeof(BrevanoteToast::priority);
constexpr std::size_t kNeverExpireEnd =
    offsetof(BrevanoteToast, neverExpire) + sizeof(BrevanoteToast::neverExpire);
constexpr std::size_t kLongestPicturePath = 251;
constexpr std::size_t kProgressEnd = offsetof(BrevanoteToast, progress) + sizeof(const void*);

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

// A picture's path: absent, empty, any text, or one of 250 to 253
// characters without a zero, at the bound.
Field ReadPicture(fuzz::Input& input) {
  if (input.Byte() % 2 == 0) {
    return ReadField(input, 40);
  }
  Field field;
  field.present = true;
  field.text = WideString(kLongestPicturePath - 1 + input.Byte() % 4, u'p');
  return field;
}

// The fuzzed inputs and buttons' input ids, kept alive for the call, and
// what the module must make of them.
class FuzzedInputs {
public:
  FuzzedInputs(fuzz::Input& input, unsigned buttonCount) {
    const unsigned count = input.Byte() % 8;
    for (unsigned index = 0; index < count; ++index) {
      Read(input);
    }
    for (unsigned index = 0; index < count; ++index) {
      inputs_.push_back(Build(plans_[index]));
    }
    withoutArray_ = count > 0 && input.Byte() % 8 == 0;
    if (input.Byte() % 2 == 0) {
      for (unsigned index = 0; index < buttonCount; ++index) {
        buttonIds_.push_back(ReadId(input));
      }
      for (const Field& id : buttonIds_) {
        buttonIdPointers_.push_back(id.Pointer());
      }
      givesButtonIds_ = true;
    }
  }

  void FillIn(BrevanoteToast& content) const {
    content.inputs = withoutArray_ || inputs_.empty() ? nullptr : inputs_.data();
    content.inputCount = static_cast<uint32_t>(inputs_.size());
    content.buttonInputIds = givesButtonIds_ ? buttonIdPointers_.data() : nullptr;
    if (givesButtonIds_ && buttonIdPointers_.empty()) {
      // A non-null array for no buttons, which is never read.
      static const WCHAR* const none[1] = {nullptr};
      content.buttonInputIds = none;
    }
  }

  // Whether the module must refuse them, as far as the size covers them
  // (the buttons' ids lie after the inputs).
  bool Refusable(bool inputsGiven, bool buttonIdsGiven, unsigned buttonCount) const {
    if (!inputsGiven) {
      return false;
    }
    if (inputs_.size() > BREVANOTE_MAX_INPUTS || withoutArray_) {
      return true;
    }
    for (std::size_t index = 0; index < plans_.size(); ++index) {
      if (!IsValid(plans_[index])) {
        return true;
      }
      for (std::size_t earlier = 0; earlier < index; ++earlier) {
        if (plans_[earlier].id.Shown() == plans_[index].id.Shown()) {
          return true;
        }
      }
    }
    if (!buttonIdsGiven || !givesButtonIds_ || buttonCount > BREVANOTE_MAX_BUTTONS) {
      return false;
    }
    for (const Field& id : buttonIds_) {
      if (id.present && !NamesAnInput(id.Shown())) {
        return true;
      }
    }
    return false;
  }

  // The view of a shown toast holds them, in order.
  void CheckShown(const standin::ContentView& view, bool inputsGiven, bool buttonIdsGiven) const {
    const std::size_t expected = inputsGiven ? plans_.size() : 0;
    Check(view.inputs.size() == expected, "one input element per input where the size covers them");
    for (std::size_t index = 0; index < expected; ++index) {
      const InputPlan& plan = plans_[index];
      const standin::ContentView::Input& shown = view.inputs[index];
      const bool selection = plan.type == BrevanoteInputSelection;
      Check(shown.id == plan.id.Shown() && shown.type == (selection ? u"selection" : u"text") &&
                shown.title == plan.title.Shown() &&
                shown.placeholder == (selection ? WideString() : plan.placeholder.Shown()) &&
                shown.defaultValue == plan.defaultValue.Shown(),
            "each input's id, type, title, placeholder and default");
      Check(shown.choices.size() == (selection ? plan.choiceCount : 0), "a selection's choices");
      for (std::size_t choice = 0; choice < shown.choices.size(); ++choice) {
        Check(shown.choices[choice].id == plan.choiceIds[choice].Shown() &&
                  shown.choices[choice].label == plan.choiceLabels[choice].Shown(),
              "each choice's id and label");
      }
    }
    for (std::size_t index = 0; index < view.actions.size(); ++index) {
      const bool beside = buttonIdsGiven && givesButtonIds_ && buttonIds_[index].present;
      Check(view.actions[index].inputId == (beside ? buttonIds_[index].Shown() : WideString()),
            "a button sits beside the input it names, else none");
    }
  }

private:
  struct InputPlan {
    Field id;
    int32_t type = 0;
    Field title;
    Field placeholder;
    Field defaultValue;
    unsigned choiceCount = 0;
    bool choicesWithoutArray = false;
    std::vector<Field> choiceIds;
    std::vector<Field> choiceLabels;
  };

  // Absent, empty, any text, an id of 63 to 66 characters, or an earlier
  // input's.
  Field ReadId(fuzz::Input& input) const {
    const unsigned kind = input.Byte() % 5;
    if (kind == 3) {
      Field field;
      field.present = true;
      field.text = WideString(63 + input.Byte() % 4, u'i');
      return field;
    }
    if (kind == 4 && !plans_.empty()) {
      return plans_[input.Byte() % plans_.size()].id;
    }
    return ReadField(input, 20);
  }

  void Read(fuzz::Input& input) {
    InputPlan plan;
    plan.id = ReadId(input);
    plan.type = static_cast<int32_t>(input.Byte() % 3);
    plan.title = ReadField(input, 20);
    plan.placeholder = ReadField(input, 20);
    plan.choiceCount = input.Byte() % 7;
    plan.choicesWithoutArray = plan.choiceCount > 0 && input.Byte() % 8 == 0;
    for (unsigned index = 0; index < plan.choiceCount; ++index) {
      plan.choiceIds.push_back(ReadField(input, 10));
      plan.choiceLabels.push_back(ReadField(input, 10));
    }
    // A choice's id, or any text.
    if (plan.choiceCount > 0 && input.Byte() % 2 == 0) {
      plan.defaultValue = plan.choiceIds[input.Byte() % plan.choiceCount];
    } else {
      plan.defaultValue = ReadField(input, 10);
    }
    plans_.push_back(std::move(plan));
    choiceArrays_.emplace_back();
  }

  BrevanoteInput Build(const InputPlan& plan) {
    std::vector<BrevanoteChoice>& choices = choiceArrays_[inputs_.size()];
    for (unsigned index = 0; index < plan.choiceCount; ++index) {
      choices.push_back(BrevanoteChoice{plan.choiceIds[index].Pointer(), plan.choiceLabels[index].Pointer()});
    }
    return BrevanoteInput{plan.id.Pointer(),
                          plan.type,
                          plan.title.Pointer(),
                          plan.placeholder.Pointer(),
                          plan.defaultValue.Pointer(),
                          plan.choicesWithoutArray || choices.empty() ? nullptr : choices.data(),
                          plan.choiceCount};
  }

  static bool IsValid(const InputPlan& plan) {
    const WideString id = plan.id.Shown();
    if (id.empty() || id.size() > 64) {
      return false;
    }
    if (plan.type == BrevanoteInputText) {
      return plan.choiceCount == 0;
    }
    if (plan.type != BrevanoteInputSelection || plan.choiceCount == 0 ||
        plan.choiceCount > BREVANOTE_MAX_CHOICES || plan.choicesWithoutArray) {
      return false;
    }
    bool defaultFound = plan.defaultValue.Shown().empty();
    for (unsigned index = 0; index < plan.choiceCount; ++index) {
      if (plan.choiceIds[index].Shown().empty() || plan.choiceLabels[index].Shown().empty()) {
        return false;
      }
      defaultFound = defaultFound || plan.choiceIds[index].Shown() == plan.defaultValue.Shown();
    }
    return defaultFound;
  }

  bool NamesAnInput(const WideString& id) const {
    return std::any_of(plans_.begin(), plans_.end(),
                       [&](const InputPlan& plan) { return plan.id.Shown() == id; });
  }

  std::vector<InputPlan> plans_;
  std::vector<std::vector<BrevanoteChoice>> choiceArrays_;
  std::vector<BrevanoteInput> inputs_;
  bool withoutArray_ = false;
  bool givesButtonIds_ = false;
  std::vector<Field> buttonIds_;
  std::vector<const WCHAR*> buttonIdPointers_;
};

// A progress bar, or none: its own size (below, at or beyond the first
// version's), a value at or around the bounds, NaN or any bits, and the
// three texts; the host's struct at the end of a block of its size.
class FuzzedProgress {
public:
  explicit FuzzedProgress(fuzz::Input& input) {
    given_ = input.Byte() % 3 != 0;
    if (!given_) {
      return;
    }
    const unsigned sizeKind = input.Byte() % 4;
    constexpr auto kWhole = static_cast<uint32_t>(sizeof(BrevanoteProgress));
    size_ = sizeKind == 0 ? input.Word() % (kWhole + 8) : kWhole;
    const double values[] = {0.0,
                             1.0,
                             0.5,
                             -0.0,
                             BREVANOTE_PROGRESS_INDETERMINATE,
                             std::nan(""),
                             -0.5,
                             1.5,
                             std::nextafter(1.0, 2.0),
                             0.123456789};
    const unsigned valueKind = input.Byte() % 12;
    if (valueKind < 10) {
      value_ = values[valueKind];
    } else if (valueKind == 10) {
      value_ = static_cast<double>(input.Word()) / 4294967295.0;
    } else {
      const std::uint64_t bits = (static_cast<std::uint64_t>(input.Word()) << 32) | input.Word();
      std::memcpy(&value_, &bits, sizeof(value_));
    }
    valueText_ = ReadField(input, 20);
    status_ = ReadField(input, 20);
    title_ = ReadField(input, 20);
    const BrevanoteProgress whole{size_, value_, valueText_.Pointer(), status_.Pointer(), title_.Pointer()};
    const std::size_t length = std::max<std::size_t>(std::min<std::size_t>(size_, kWhole), sizeof(size_));
    bytes_ = std::make_unique<unsigned char[]>(length);
    std::memcpy(bytes_.get(), &whole, length);
  }

  const BrevanoteProgress* Pointer() const {
    return given_ ? reinterpret_cast<const BrevanoteProgress*>(bytes_.get()) : nullptr;
  }

  // Whether the toast must be refused for it, where the size covers it.
  bool Refusable(bool covered, bool tagged) const {
    const bool valid = value_ == BREVANOTE_PROGRESS_INDETERMINATE || (value_ >= 0.0 && value_ <= 1.0);
    return covered && given_ && (size_ < BREVANOTE_PROGRESS_SIZE_V1 || !valid || !tagged);
  }

  // A shown toast's bar: the value in the platform's form, never a comma.
  void CheckShown(const standin::ContentView::Progress& shown, bool covered) const {
    Check(shown.present == (covered && given_), "a progress bar exactly where the size covers one");
    if (!shown.present) {
      return;
    }
    const bool indeterminate = value_ == BREVANOTE_PROGRESS_INDETERMINATE;
    Check((shown.value == u"indeterminate") == indeterminate, "indeterminate as given");
    if (!indeterminate) {
      const std::string text(shown.value.begin(), shown.value.end());
      Check(text.find_first_not_of("0123456789.") == std::string::npos &&
                std::fabs(std::stod(text) - value_) <= 5e-5,
            "the value as a fraction of at most four decimals");
    }
    const WideString valueText = valueText_.Shown();
    Check(valueText.empty() ? shown.valueText.empty() == indeterminate : shown.valueText == valueText,
          "the value text, else the percentage");
    Check(shown.status == status_.Shown() && shown.title == title_.Shown(), "the status and the title");
  }

private:
  bool given_ = false;
  uint32_t size_ = 0;
  double value_ = 0.0;
  Field valueText_;
  Field status_;
  Field title_;
  std::unique_ptr<unsigned char[]> bytes_;
};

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
  const FuzzedInputs inputs(input, buttonCount);
  inputs.FillIn(content);
  // The fourth version's, read last so that older seeds keep the rest.
  const Field hero = ReadPicture(input);
  const Field logo = ReadPicture(input);
  content.heroImagePath = hero.Pointer();
  content.appLogoPath = logo.Pointer();
  content.appLogoCircle = static_cast<int32_t>(input.Byte() % 3);
  content.priority = static_cast<int32_t>(input.Byte() % 5) - 1;
  content.neverExpire = static_cast<int32_t>(input.Byte() % 3);
  const FuzzedProgress progress(input);
  content.progress = progress.Pointer();
  const HostStruct host(content, input);
  // What of the second version the size covers whole.
  const WideString givenCategory = content.size >= kCategoryEnd ? category.Shown() : WideString();
  const bool givenTransient = content.size >= kTransientEnd && content.transient != 0;
  const bool inputsGiven = content.size >= kInputsEnd;
  const bool buttonIdsGiven = content.size >= kButtonInputIdsEnd;
  const WideString givenHero = content.size >= kHeroEnd ? hero.Shown() : WideString();
  const WideString givenLogo = content.size >= kLogoEnd ? logo.Shown() : WideString();
  const bool givenCircle = content.size >= kCircleEnd && content.appLogoCircle != 0;
  const int32_t givenPriority = content.size >= kPriorityEnd ? content.priority : BrevanotePriorityDefault;
  const bool givenNeverExpire = content.size >= kNeverExpireEnd && content.neverExpire != 0;
  const bool progressGiven = content.size >= kProgressEnd;

  fuzz::BeginInput();
  Check(RoInitialize(RO_INIT_SINGLETHREADED) >= 0, "no runtime");
  ToastId id = kUntouched;
  const HRESULT hr = ShowToastWithContent(host.Get(), &id);
  bool buttonsIncomplete = false;
  for (unsigned index = 0; index < buttonCount && buttonCount <= BREVANOTE_MAX_BUTTONS; ++index) {
    buttonsIncomplete = buttonsIncomplete || !labels[index].present || !arguments[index].present;
  }
  const bool refusable =
      content.size < BREVANOTE_TOAST_SIZE_V1 || !title.present || !body.present ||
      buttonCount > BREVANOTE_MAX_BUTTONS || buttonsIncomplete || content.duration < 0 ||
      content.duration > 1 || content.scenario < 0 || content.scenario > 3 ||
      tag.Shown().size() > BREVANOTE_MAX_LABEL_LENGTH || group.Shown().size() > BREVANOTE_MAX_LABEL_LENGTH ||
      givenCategory.size() > BREVANOTE_MAX_CATEGORY_LENGTH ||
      inputs.Refusable(inputsGiven, buttonIdsGiven, buttonCount) || givenHero.size() > kLongestPicturePath ||
      givenLogo.size() > kLongestPicturePath || givenPriority < BrevanotePriorityDefault ||
      givenPriority > BrevanotePriorityHigh || (givenNeverExpire && content.expiryMs != 0) ||
      progress.Refusable(progressGiven, !tag.Shown().empty());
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
    inputs.CheckShown(view, inputsGiven, buttonIdsGiven);
    const auto url = [](const WideString& path) { return path.empty() ? path : u"file:///" + path; };
    Check(view.heroImage == url(givenHero) && view.appLogo == url(givenLogo),
          "the hero and the app logo where the size covers them, else none");
    Check(view.appLogoCircle == (givenCircle && !givenLogo.empty()), "a circle only on a logo");
    Check(view.highPriority == (givenPriority == BrevanotePriorityHigh) &&
              view.lowPriority == (givenPriority == BrevanotePriorityLow),
          "the priority as given where the size covers it");
    Check(view.neverExpires == givenNeverExpire, "never-expire as given where the size covers it");
    const bool reminder = givenNeverExpire && buttonCount > 0 && content.scenario == BrevanoteScenarioDefault;
    Check(!reminder || view.scenario == u"reminder", "a toast that stays with a button is a reminder");
    progress.CheckShown(view.progress, progressGiven);
    if (view.progress.present) {
      Check(UpdateToastProgress(content.tag, content.group, content.progress) == S_OK,
            "an update of the bar");
      progress.CheckShown(toast->Content().progress, true);
    } else if (!tag.Shown().empty() && progress.Pointer() != nullptr && !progress.Refusable(true, true)) {
      Check(UpdateToastProgress(content.tag, content.group, content.progress) == BREVANOTE_ERROR_NOT_FOUND,
            "a toast without a bar is not found");
    }
    Check(!TextOutsideTexts(toast->ContentXml()), "the host's text only in text elements");
    Check(RemoveToast(id) == S_OK, "removal by id");
    Check(standin::OnScreen().empty() && standin::History(kAppId).empty(), "removed from screen and history");
  }
  fuzz::EndInput();
  return 0;
}
