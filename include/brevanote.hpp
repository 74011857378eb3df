// Brevanote for C++: the second interface of brevanote.h as a C++17 program
// would use it. Header-only; it calls the C exports and nothing else, so
// that the C ABI stays the only boundary between a host and the module.
//
//   brevanote::Session session{brevanote::Options{u"My Chat"}.onEvent(
//       [](const brevanote::Event& event) { ... })};
//   brevanote::ShownToast shown =
//       session.show(brevanote::Toast{u"Alice", u"Tea at four?"}.button(u"Reply", u"reply").tag(u"alice"));
//   shown.remove();
//
// Every string parameter takes UTF-16 (char16_t; wchar_t too on Windows)
// or UTF-8 (char, and char8_t from C++20 on). UTF-8 is converted by the
// strict rules: text that is not well-formed UTF-8 (a cut or overlong
// sequence, an encoded surrogate, a value above U+10FFFF) is refused with
// brevanote::Error, never replaced, and so is a string with a NUL
// character in it, which the C interface would cut there.
//
// Failures are thrown as brevanote::Error, with the export's code and the
// platform's own words (GetLastToastErrorText). Nothing is thrown into the
// module: the event handler's trampoline catches whatever the host's
// callable throws.
#ifndef BREVANOTE_HPP
#define BREVANOTE_HPP

#include "brevanote.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace brevanote {

// The module's UTF-16 strings as this platform types them: char16_t, or
// wchar_t on Windows.
using NativeString = std::basic_string<BrevanoteChar>;

// HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED): a Session while another
// one is open in the process.
constexpr BrevanoteHRESULT kErrorAlreadyInitialized = BREVANOTE_HRESULT_OF(0x800704DFUL);

namespace detail {

template <class To, class From> std::basic_string<To> CopyUnits(std::basic_string_view<From> text) {
  std::basic_string<To> out;
  out.reserve(text.size());
  for (const From unit : text) {
    out += static_cast<To>(unit);
  }
  return out;
}

inline NativeString ToNative(std::u16string_view text) {
#if defined(_WIN32)
  return CopyUnits<BrevanoteChar>(text);
#else
  return NativeString(text);
#endif
}

inline std::u16string FromNative(const BrevanoteChar* text) {
  if (text == nullptr) {
    return {};
  }
#if defined(_WIN32)
  return CopyUnits<char16_t>(std::wstring_view(text));
#else
  return {text};
#endif
}

inline void AppendUtf16(NativeString& out, std::uint32_t code) {
  if (code >= 0x10000) {
    code -= 0x10000;
    out += static_cast<BrevanoteChar>(0xD800 + (code >> 10));
    out += static_cast<BrevanoteChar>(0xDC00 + (code & 0x3FF));
  } else {
    out += static_cast<BrevanoteChar>(code);
  }
}

// UTF-8 to UTF-16 by the strict rules; false for anything ill-formed.
inline bool DecodeUtf8(std::string_view text, NativeString& out) {
  out.clear();
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const unsigned lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
      out += static_cast<BrevanoteChar>(lead);
      ++at;
      continue;
    }
    // How many bytes follow the lead, and the range its first follower
    // must lie in: the range rules out overlong forms, surrogates and
    // values above U+10FFFF.
    std::size_t following = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      following = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      following = 2;
      low = lead == 0xE0 ? 0xA0 : 0x80;
      high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      following = 3;
      low = lead == 0xF0 ? 0x90 : 0x80;
      high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
      return false;
    }
    if (text.size() - at <= following) {
      return false;
    }
    std::uint32_t code = lead & (0x3Fu >> following);
    for (std::size_t next = 1; next <= following; ++next) {
      const unsigned unit = static_cast<unsigned char>(text[at + next]);
      if (unit < (next == 1 ? low : 0x80u) || unit > (next == 1 ? high : 0xBFu)) {
        return false;
      }
      code = (code << 6) | (unit & 0x3Fu);
    }
    AppendUtf16(out, code);
    at += following + 1;
  }
  return true;
}

inline void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// UTF-16 to UTF-8; an unpaired surrogate is false, or U+FFFD with
// `replace` (for words shown to a person).
inline bool EncodeUtf8(std::u16string_view text, std::string& out, bool replace) {
  out.clear();
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t code = text[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<std::uint32_t>(text[i + 1]) - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      if (!replace) {
        return false;
      }
      code = 0xFFFD;
    }
    AppendUtf8(out, code);
  }
  return true;
}

inline std::string Hex(BrevanoteHRESULT code) {
  const char* const digits = "0123456789ABCDEF";
  auto bits = static_cast<std::uint32_t>(code);
  std::string out = "0x00000000";
  for (std::size_t at = out.size(); at > 2; --at, bits >>= 4) {
    out[at - 1] = digits[bits & 0xF];
  }
  return out;
}

// The calling thread's last words of the module, empty when it has none.
inline std::u16string LastErrorText() {
  std::uint32_t length = 0;
  if (GetLastToastErrorText(nullptr, 0, &length) >= 0 || length == 0) {
    return {};
  }
  NativeString words(std::size_t{length} + 1, BrevanoteChar{});
  if (GetLastToastErrorText(&words[0], length + 1, &length) < 0) {
    return {};
  }
  words.resize(length);
#if defined(_WIN32)
  return CopyUnits<char16_t>(std::wstring_view(words));
#else
  return words;
#endif
}

} // namespace detail

// A failure: the export's code (or E_INVALIDARG for text this header
// refuses), and the platform's words for it where it gave some.
class Error : public std::runtime_error {
public:
  Error(BrevanoteHRESULT code, const std::string& message, std::u16string platformText = {})
      : std::runtime_error(Describe(code, message, platformText)), code_(code),
        platformText_(std::make_shared<const std::u16string>(std::move(platformText))) {}

  BrevanoteHRESULT code() const noexcept { return code_; }
  // GetLastToastErrorText's words right after the failing call; empty when
  // the module had none.
  const std::u16string& platformText() const noexcept { return *platformText_; }

private:
  static std::string Describe(BrevanoteHRESULT code, const std::string& message, std::u16string_view words) {
    std::string text = message + " (" + detail::Hex(code) + ")";
    std::string utf8;
    detail::EncodeUtf8(words, utf8, true);
    return utf8.empty() ? text : text + ": " + utf8;
  }

  BrevanoteHRESULT code_;
  // Shared, so that copying the exception cannot throw.
  std::shared_ptr<const std::u16string> platformText_;
};

namespace detail {

// Throws the failure of export `call`, with the module's words for it.
inline void Check(BrevanoteHRESULT result, const char* call) {
  if (result < 0) {
    throw Error(result, std::string(call) + " failed", LastErrorText());
  }
}

} // namespace detail

// UTF-8 for a UTF-16 string; throws Error for an unpaired surrogate.
inline std::string utf8(std::u16string_view text) {
  std::string out;
  if (!detail::EncodeUtf8(text, out, false)) {
    throw Error(BREVANOTE_E_INVALIDARG, "an unpaired surrogate in UTF-16 text");
  }
  return out;
}

// One string parameter, converted to the module's UTF-16 as it is given.
// Throws Error for ill-formed UTF-8 and for a NUL character inside.
class Text {
public:
  Text() = default;
  Text(std::u16string_view text) : native_(detail::ToNative(text)) { RefuseNul(); }
  Text(const std::u16string& text) : Text(std::u16string_view(text)) {}
  Text(const char16_t* text) : Text(text == nullptr ? std::u16string_view() : std::u16string_view(text)) {}
  Text(std::string_view text) { FromUtf8(text); }
  Text(const std::string& text) : Text(std::string_view(text)) {}
  Text(const char* text) : Text(text == nullptr ? std::string_view() : std::string_view(text)) {}
#if defined(_WIN32)
  Text(std::wstring_view text) : native_(text) { RefuseNul(); }
  Text(const std::wstring& text) : Text(std::wstring_view(text)) {}
  Text(const wchar_t* text) : Text(text == nullptr ? std::wstring_view() : std::wstring_view(text)) {}
#endif
#if defined(__cpp_char8_t)
  Text(std::u8string_view text) {
    FromUtf8(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
  }
  Text(const std::u8string& text) : Text(std::u8string_view(text)) {}
  Text(const char8_t* text) : Text(text == nullptr ? std::u8string_view() : std::u8string_view(text)) {}
#endif

  const NativeString& native() const noexcept { return native_; }
  const BrevanoteChar* c_str() const noexcept { return native_.c_str(); }
  bool empty() const noexcept { return native_.empty(); }
  std::u16string utf16() const { return detail::FromNative(native_.c_str()); }
  std::string utf8() const { return brevanote::utf8(utf16()); }

private:
  void FromUtf8(std::string_view text) {
    if (!detail::DecodeUtf8(text, native_)) {
      throw Error(BREVANOTE_E_INVALIDARG, "text that is not well-formed UTF-8");
    }
    RefuseNul();
  }
  void RefuseNul() const {
    if (native_.find(BrevanoteChar{}) != NativeString::npos) {
      throw Error(BREVANOTE_E_INVALIDARG, "a NUL character inside a string, which would end it there");
    }
  }

  NativeString native_;
};

namespace detail {

inline const BrevanoteChar* PointerOf(const std::optional<Text>& text) noexcept {
  return text ? text->c_str() : nullptr;
}

} // namespace detail

enum class ShortcutPolicy : std::int32_t {
  Create = BrevanoteShortcutCreate,
  RequireExisting = BrevanoteShortcutRequireExisting,
  None = BrevanoteShortcutNone,
};

enum class ActivatorRegistration : std::int32_t {
  PerUser = BrevanoteActivatorRegisterPerUser,
  Installed = BrevanoteActivatorInstalled,
};

enum class DismissalReason : std::int32_t {
  Unknown = BrevanoteDismissalUnknown,
  UserCanceled = BrevanoteDismissalUserCanceled,
  ApplicationHidden = BrevanoteDismissalApplicationHidden,
  TimedOut = BrevanoteDismissalTimedOut,
};

enum class Duration : std::int32_t { Default = BrevanoteDurationDefault, Long = BrevanoteDurationLong };

enum class Scenario : std::int32_t {
  Default = BrevanoteScenarioDefault,
  Reminder = BrevanoteScenarioReminder,
  Alarm = BrevanoteScenarioAlarm,
  Urgent = BrevanoteScenarioUrgent,
};

enum class Priority : std::int32_t {
  Default = BrevanotePriorityDefault,
  Low = BrevanotePriorityLow,
  High = BrevanotePriorityHigh,
};

// The D-Bus type a desktop hint's value is sent as.
enum class HintType : std::int32_t {
  String = BrevanoteHintString,
  Int32 = BrevanoteHintInt32,
  Double = BrevanoteHintDouble,
  Byte = BrevanoteHintByte,
  Boolean = BrevanoteHintBoolean,
  Int16 = BrevanoteHintInt16,
  UInt16 = BrevanoteHintUInt16,
  UInt32 = BrevanoteHintUInt32,
  Int64 = BrevanoteHintInt64,
  UInt64 = BrevanoteHintUInt64,
};

enum class NotificationSetting : std::int32_t {
  Enabled = BrevanoteNotificationsEnabled,
  DisabledForApplication = BrevanoteNotificationsDisabledForApplication,
  DisabledForUser = BrevanoteNotificationsDisabledForUser,
  DisabledByGroupPolicy = BrevanoteNotificationsDisabledByGroupPolicy,
  DisabledByManifest = BrevanoteNotificationsDisabledByManifest,
};

// A progress bar, as shown and as each update moves it.
class Progress {
public:
  // 0.0 to 1.0, or indeterminate().
  explicit Progress(double value) : value_(value) {}
  static Progress indeterminate() { return Progress(BREVANOTE_PROGRESS_INDETERMINATE); }

  Progress& valueText(Text text) { return Set(valueText_, std::move(text)); }
  Progress& status(Text text) { return Set(status_, std::move(text)); }
  // Above the bar; set when the toast is shown, an update leaves it.
  Progress& title(Text text) { return Set(title_, std::move(text)); }

  // The struct, pointing into this object: valid while it is unchanged.
  BrevanoteProgress Fill() const noexcept {
    BrevanoteProgress progress{};
    progress.size = sizeof(progress);
    progress.value = value_;
    progress.valueText = detail::PointerOf(valueText_);
    progress.status = detail::PointerOf(status_);
    progress.title = detail::PointerOf(title_);
    return progress;
  }

private:
  Progress& Set(std::optional<Text>& field, Text text) {
    field = std::move(text);
    return *this;
  }

  double value_;
  std::optional<Text> valueText_;
  std::optional<Text> status_;
  std::optional<Text> title_;
};

// A shown toast, by its id (and the labels it was shown with): it removes
// or updates the toast through the exports and owns nothing, so that
// copies may outlive the toast and the session. An event's toast knows its
// id alone.
class ShownToast {
public:
  ShownToast() = default;
  explicit ShownToast(ToastId id, std::optional<Text> tag = {}, std::optional<Text> group = {})
      : id_(id), tag_(std::move(tag)), group_(std::move(group)) {}

  ToastId id() const noexcept { return id_; }
  // The host's tag and group, when it gave them.
  const std::optional<Text>& tag() const noexcept { return tag_; }
  const std::optional<Text>& group() const noexcept { return group_; }

  // Off the screen and out of the history; an unknown toast is no error.
  void remove() const { detail::Check(RemoveToast(id_), "RemoveToast"); }

  // Moves the bar of this toast (shown with a tag and a progress bar) in
  // place. false when the toast is gone (the user closed it, or it was
  // replaced or removed): an update never shows it again, so stop.
  bool updateProgress(const Progress& progress) const {
    const BrevanoteProgress filled = progress.Fill();
    const BrevanoteHRESULT result =
        UpdateToastProgress(detail::PointerOf(tag_), detail::PointerOf(group_), &filled);
    if (result == BREVANOTE_ERROR_NOT_FOUND) {
      return false;
    }
    detail::Check(result, "UpdateToastProgress");
    return true;
  }

  bool operator==(const ShownToast& other) const noexcept { return id_ == other.id_; }
  bool operator!=(const ShownToast& other) const noexcept { return id_ != other.id_; }

private:
  ToastId id_ = 0;
  std::optional<Text> tag_;
  std::optional<Text> group_;
};

// What the user entered in one input.
struct InputValue {
  std::u16string id;
  std::u16string value;
};

// One event, copied out of the module's: valid after the handler returns.
struct Event {
  ToastEventKind kind = ToastEventKind::Activated;
  DismissalReason reason = DismissalReason::Unknown; // Dismissed only
  BrevanoteHRESULT errorCode = 0;                    // Failed only
  ShownToast toast;                                  // id 0 for a click after exit
  std::u16string arguments;                          // Activated: the button's, or the launch arguments
  std::vector<InputValue> inputs;
  bool clickAfterExit = false; // BrevanoteEventClickAfterExit

  std::string argumentsUtf8() const { return utf8(arguments); }
  // What was entered in the input of this id; none when it did not come.
  std::optional<std::u16string> input(std::u16string_view id) const {
    for (const InputValue& each : inputs) {
      if (each.id == id) {
        return each.value;
      }
    }
    return std::nullopt;
  }
};

using EventHandler = std::function<void(const Event&)>;
// Gets what a handler threw, which the trampoline keeps from the module.
using HandlerErrorHandler = std::function<void(std::exception_ptr)>;

// One input of a toast: a text box or a selection of choices.
class Input {
public:
  static Input textBox(Text id) { return {std::move(id), BrevanoteInputText}; }
  static Input selection(Text id) { return {std::move(id), BrevanoteInputSelection}; }

  Input& title(Text text) { return Set(title_, std::move(text)); }
  // A text box's text while it is empty.
  Input& placeholder(Text text) { return Set(placeholder_, std::move(text)); }
  // A text box's first text, or the id of the choice picked at first.
  Input& defaultValue(Text text) { return Set(defaultValue_, std::move(text)); }
  Input& choice(Text id, Text label) {
    choices_.emplace_back(std::move(id), std::move(label));
    return *this;
  }

private:
  friend class Toast;
  Input(Text id, std::int32_t type) : id_(std::move(id)), type_(type) {}
  Input& Set(std::optional<Text>& field, Text text) {
    field = std::move(text);
    return *this;
  }

  Text id_;
  std::int32_t type_;
  std::optional<Text> title_;
  std::optional<Text> placeholder_;
  std::optional<Text> defaultValue_;
  std::vector<std::pair<Text, Text>> choices_;
};

class Session;

// A toast's content, with value semantics: each call sets one thing and
// returns the toast, and Session::show reads it. The module checks it
// (lengths, counts, ids) when it is shown.
class Toast {
public:
  Toast(Text title, Text body) : title_(std::move(title)), body_(std::move(body)) {}

  Toast& button(Text label, Text arguments) {
    buttons_.push_back({std::move(label), std::move(arguments), std::nullopt});
    return *this;
  }
  // A button beside the input of that id (a quick reply's Send).
  Toast& button(Text label, Text arguments, Text besideInput) {
    buttons_.push_back({std::move(label), std::move(arguments), std::move(besideInput)});
    return *this;
  }
  Toast& input(Input input) {
    inputs_.push_back(std::move(input));
    return *this;
  }
  Toast& image(Text path) { return Set(image_, std::move(path)); }
  Toast& heroImage(Text path) { return Set(heroImage_, std::move(path)); }
  Toast& appLogo(Text path, bool circle = false) {
    appLogoCircle_ = circle;
    return Set(appLogo_, std::move(path));
  }
  Toast& attribution(Text text) { return Set(attribution_, std::move(text)); }
  // What an Activated event carries for a click on the toast itself.
  Toast& launchArguments(Text arguments) { return Set(launchArguments_, std::move(arguments)); }
  Toast& tag(Text tag) { return Set(tag_, std::move(tag)); }
  Toast& group(Text group) { return Set(group_, std::move(group)); }
  // Gone from the history this long after showing (whole milliseconds, up
  // to 2^32 - 1); zero: the platform's own time.
  Toast& expiry(std::chrono::milliseconds after) {
    if (after.count() < 0 || after.count() > std::numeric_limits<std::uint32_t>::max()) {
      throw Error(BREVANOTE_E_INVALIDARG, "an expiry outside 0 to 2^32 - 1 milliseconds");
    }
    expiryMs_ = static_cast<std::uint32_t>(after.count());
    return *this;
  }
  Toast& neverExpire(bool never = true) { return Flag(neverExpire_, never); }
  Toast& duration(Duration duration) { return Value(duration_, static_cast<std::int32_t>(duration)); }
  Toast& scenario(Scenario scenario) { return Value(scenario_, static_cast<std::int32_t>(scenario)); }
  Toast& priority(Priority priority) { return Value(priority_, static_cast<std::int32_t>(priority)); }
  Toast& silent(bool silent = true) { return Flag(silent_, silent); }
  Toast& category(Text category) { return Set(category_, std::move(category)); }
  Toast& transient(bool transient = true) { return Flag(transient_, transient); }
  // A progress bar; the toast needs a tag, by which updates find it.
  Toast& progress(Progress progress) {
    progress_ = std::move(progress);
    return *this;
  }
  // A hint of the freedesktop Notify call, its value as text of its type
  // ("5", "true", "2.5", any text for a string), in the place of any hint
  // of that name the module derives; Windows checks it and ignores it.
  Toast& hint(Text name, HintType type, Text value) {
    hints_.push_back({std::move(name), static_cast<std::int32_t>(type), std::move(value)});
    return *this;
  }
  Toast& hint(Text name, Text value) { return hint(std::move(name), HintType::String, std::move(value)); }
  // No "default" action on Linux: a click on the body activates nothing
  // (Windows always activates on a click).
  Toast& noDefaultAction(bool none = true) { return Flag(noDefaultAction_, none); }
  // The body (and the bar's texts) as the Linux server's markup ("<b>"),
  // sent as it stands; Windows shows it as written.
  Toast& bodyMarkup(bool markup = true) { return Flag(bodyMarkup_, markup); }

private:
  friend class Session;

  struct Button {
    Text label;
    Text arguments;
    std::optional<Text> besideInput;
  };
  struct Hint {
    Text name;
    std::int32_t type;
    Text value;
  };

  // The C structs of one show, pointing into the toast, which outlives it.
  class Filled {
  public:
    explicit Filled(const Toast& from) {
      toast.size = sizeof(toast);
      toast.title = from.title_.c_str();
      toast.body = from.body_.c_str();
      toast.imagePath = detail::PointerOf(from.image_);
      toast.attribution = detail::PointerOf(from.attribution_);
      toast.launchArguments = detail::PointerOf(from.launchArguments_);
      toast.tag = detail::PointerOf(from.tag_);
      toast.group = detail::PointerOf(from.group_);
      toast.expiryMs = from.expiryMs_;
      toast.duration = from.duration_;
      toast.scenario = from.scenario_;
      toast.silent = from.silent_;
      toast.category = detail::PointerOf(from.category_);
      toast.transient = from.transient_;
      toast.heroImagePath = detail::PointerOf(from.heroImage_);
      toast.appLogoPath = detail::PointerOf(from.appLogo_);
      toast.appLogoCircle = from.appLogoCircle_ ? 1 : 0;
      toast.priority = from.priority_;
      toast.neverExpire = from.neverExpire_;
      for (const Hint& each : from.hints_) {
        hints_.push_back({each.name.c_str(), each.type, each.value.c_str()});
      }
      toast.desktopHints = hints_.empty() ? nullptr : hints_.data();
      toast.desktopHintCount = static_cast<std::uint32_t>(hints_.size());
      toast.noDefaultAction = from.noDefaultAction_;
      toast.bodyMarkup = from.bodyMarkup_;
      bool besideAny = false;
      for (const Button& each : from.buttons_) {
        buttons_.push_back({each.label.c_str(), each.arguments.c_str()});
        beside_.push_back(detail::PointerOf(each.besideInput));
        besideAny = besideAny || each.besideInput.has_value();
      }
      toast.buttons = buttons_.empty() ? nullptr : buttons_.data();
      toast.buttonCount = static_cast<std::uint32_t>(buttons_.size());
      toast.buttonInputIds = besideAny ? beside_.data() : nullptr;
      choices_.reserve(from.inputs_.size());
      for (const Input& each : from.inputs_) {
        std::vector<BrevanoteChoice>& choices = choices_.emplace_back();
        for (const auto& [id, label] : each.choices_) {
          choices.push_back({id.c_str(), label.c_str()});
        }
        BrevanoteInput input{};
        input.id = each.id_.c_str();
        input.type = each.type_;
        input.title = detail::PointerOf(each.title_);
        input.placeholder = detail::PointerOf(each.placeholder_);
        input.defaultValue = detail::PointerOf(each.defaultValue_);
        input.choices = choices.empty() ? nullptr : choices.data();
        input.choiceCount = static_cast<std::uint32_t>(choices.size());
        inputs_.push_back(input);
      }
      toast.inputs = inputs_.empty() ? nullptr : inputs_.data();
      toast.inputCount = static_cast<std::uint32_t>(inputs_.size());
      if (from.progress_) {
        progress_ = from.progress_->Fill();
        toast.progress = &progress_;
      }
    }
    Filled(const Filled&) = delete;
    Filled& operator=(const Filled&) = delete;
    Filled(Filled&&) = delete;
    Filled& operator=(Filled&&) = delete;
    ~Filled() = default;

    BrevanoteToast toast{};

  private:
    std::vector<BrevanoteButton> buttons_;
    std::vector<const BrevanoteChar*> beside_;
    std::vector<BrevanoteInput> inputs_;
    std::vector<std::vector<BrevanoteChoice>> choices_;
    std::vector<BrevanoteDesktopHint> hints_;
    BrevanoteProgress progress_{};
  };

  Toast& Set(std::optional<Text>& field, Text text) {
    field = std::move(text);
    return *this;
  }
  Toast& Flag(std::int32_t& field, bool on) {
    field = on ? 1 : 0;
    return *this;
  }
  Toast& Value(std::int32_t& field, std::int32_t value) {
    field = value;
    return *this;
  }

  Text title_;
  Text body_;
  std::vector<Button> buttons_;
  std::vector<Input> inputs_;
  std::optional<Text> image_;
  std::optional<Text> heroImage_;
  std::optional<Text> appLogo_;
  bool appLogoCircle_ = false;
  std::optional<Text> attribution_;
  std::optional<Text> launchArguments_;
  std::optional<Text> tag_;
  std::optional<Text> group_;
  std::optional<Text> category_;
  std::uint32_t expiryMs_ = 0;
  std::int32_t duration_ = BrevanoteDurationDefault;
  std::int32_t scenario_ = BrevanoteScenarioDefault;
  std::int32_t priority_ = BrevanotePriorityDefault;
  std::int32_t silent_ = 0;
  std::int32_t transient_ = 0;
  std::int32_t neverExpire_ = 0;
  std::optional<Progress> progress_;
  std::vector<Hint> hints_;
  std::int32_t noDefaultAction_ = 0;
  std::int32_t bodyMarkup_ = 0;
};

// How a Session initializes: InitializeToastsWithOptions's fields and the
// handler, set one at a time as on a Toast.
class Options {
public:
  // No shortcut name: give ShortcutPolicy::None, or a name below.
  Options() = default;
  // The shortcut's file name without ".lnk", created or replaced.
  explicit Options(Text shortcutName) : shortcutName_(std::move(shortcutName)) {}

  Options& shortcutName(Text name) { return Set(shortcutName_, std::move(name)); }
  Options& shortcutPolicy(ShortcutPolicy policy) {
    policy_ = policy;
    return *this;
  }
  Options& appUserModelId(Text id) { return Set(appUserModelId_, std::move(id)); }
  Options& displayName(Text name) { return Set(displayName_, std::move(name)); }
  Options& iconPath(Text path) { return Set(iconPath_, std::move(path)); }
  Options& activator(Text clsid, ActivatorRegistration registration = ActivatorRegistration::PerUser) {
    registration_ = registration;
    return Set(activatorClsid_, std::move(clsid));
  }
  Options& activatorArguments(Text arguments) { return Set(activatorArguments_, std::move(arguments)); }
  Options& desktopEntry(Text name) { return Set(desktopEntry_, std::move(name)); }
  // Any callable taking a const Event&, also one that only moves. It
  // runs on a thread of the platform's choosing with the module's lock
  // held; it may call the exports (and this header) on that thread, and
  // must not wait for another thread that is inside one. What it throws
  // goes to onHandlerError, never into the module.
  template <class Handler> Options& onEvent(Handler&& handler) {
    handler_ = Shared<EventHandler>(std::forward<Handler>(handler));
    return *this;
  }
  template <class Handler> Options& onHandlerError(Handler&& handler) {
    handlerError_ = Shared<HandlerErrorHandler>(std::forward<Handler>(handler));
    return *this;
  }

private:
  friend class Session;
  // One callable shared by the copies of the options, so that it need not
  // be copyable itself.
  template <class Function, class Handler> static Function Shared(Handler&& handler) {
    auto shared = std::make_shared<std::decay_t<Handler>>(std::forward<Handler>(handler));
    return [shared](auto&&... arguments) { (*shared)(std::forward<decltype(arguments)>(arguments)...); };
  }
  Options& Set(std::optional<Text>& field, Text text) {
    field = std::move(text);
    return *this;
  }

  std::optional<Text> shortcutName_;
  ShortcutPolicy policy_ = ShortcutPolicy::Create;
  std::optional<Text> appUserModelId_;
  std::optional<Text> displayName_;
  std::optional<Text> iconPath_;
  std::optional<Text> activatorClsid_;
  std::optional<Text> activatorArguments_;
  ActivatorRegistration registration_ = ActivatorRegistration::PerUser;
  std::optional<Text> desktopEntry_;
  EventHandler handler_;
  HandlerErrorHandler handlerError_;
};

// The one initialization of the process: InitializeToastsWithOptions in
// the constructor, UnInitializeToasts in the destructor. Movable, not
// copyable; a second one while one is open throws Error
// (kErrorAlreadyInitialized). On Windows, construct, show and destroy it
// on one thread, which pumps messages while toasts are up.
class Session {
public:
  explicit Session(Options options) {
    Claim();
    try {
      state_ = std::make_unique<State>(std::move(options.handler_), std::move(options.handlerError_));
      BrevanoteOptions filled{};
      filled.size = sizeof(filled);
      filled.shortcutName = detail::PointerOf(options.shortcutName_);
      filled.shortcutPolicy = static_cast<std::int32_t>(options.policy_);
      filled.handler = state_->handler ? &Deliver : nullptr;
      filled.context = state_.get();
      filled.appUserModelId = detail::PointerOf(options.appUserModelId_);
      filled.displayName = detail::PointerOf(options.displayName_);
      filled.iconPath = detail::PointerOf(options.iconPath_);
      filled.activatorClsid = detail::PointerOf(options.activatorClsid_);
      filled.activatorArguments = detail::PointerOf(options.activatorArguments_);
      filled.activatorRegistration = static_cast<std::int32_t>(options.registration_);
      filled.desktopEntry = detail::PointerOf(options.desktopEntry_);
      const BrevanoteHRESULT result = InitializeToastsWithOptions(&filled);
      // An activator's refusal leaves the rest in force: end it too.
      if (result < 0) {
        std::u16string words = detail::LastErrorText();
        UnInitializeToasts();
        throw Error(result, "InitializeToastsWithOptions failed", std::move(words));
      }
    } catch (...) {
      Release();
      throw;
    }
  }

  Session(Session&& other) noexcept : state_(std::move(other.state_)) {}
  Session& operator=(Session&& other) noexcept {
    if (this != &other) {
      End();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session() { End(); }

  // Whether this object holds the session (a moved-from one does not).
  explicit operator bool() const noexcept { return state_ != nullptr; }

  ShownToast show(const Toast& toast) const {
    if (!state_) {
      throw Error(BREVANOTE_E_FAIL, "show on a Session that was moved from");
    }
    const Toast::Filled filled(toast);
    ToastId id = 0;
    detail::Check(ShowToastWithContent(&filled.toast, &id), "ShowToastWithContent");
    return ShownToast(id, toast.tag_, toast.group_);
  }

private:
  struct State {
    State(EventHandler handlerGiven, HandlerErrorHandler handlerErrorGiven)
        : handler(std::move(handlerGiven)), handlerError(std::move(handlerErrorGiven)) {}
    EventHandler handler;
    HandlerErrorHandler handlerError;
  };

  // One flag for the process (for each binary that includes this header).
  static std::atomic<bool>& Open() noexcept {
    static std::atomic<bool> open{false};
    return open;
  }
  static void Claim() {
    if (Open().exchange(true)) {
      throw Error(kErrorAlreadyInitialized, "a brevanote::Session is already open in this process");
    }
  }
  static void Release() noexcept { Open() = false; }

  void End() noexcept {
    if (state_) {
      // No event reaches the handler once this has returned.
      UnInitializeToasts();
      state_.reset();
      Release();
    }
  }

  static Event Copy(const BrevanoteToastEvent& raw) {
    Event event;
    event.kind = static_cast<ToastEventKind>(raw.kind);
    event.reason = static_cast<DismissalReason>(raw.reason);
    event.errorCode = raw.errorCode;
    event.toast = ShownToast(raw.id);
    event.arguments = detail::FromNative(raw.arguments);
    if (raw.size >= BREVANOTE_TOAST_EVENT_SIZE_V2) {
      event.clickAfterExit = (raw.flags & BrevanoteEventClickAfterExit) != 0;
      for (std::uint32_t at = 0; at < raw.inputCount && raw.inputs != nullptr; ++at) {
        event.inputs.push_back(
            {detail::FromNative(raw.inputs[at].id), detail::FromNative(raw.inputs[at].value)});
      }
    }
    return event;
  }

  // The module's C handler. Nothing may leave it: on x86 the host's
  // unwinder cannot cross the module's frames and the process would end.
  static void BREVANOTE_CALL Deliver(void* context, const BrevanoteToastEvent* raw) noexcept {
    const State& state = *static_cast<const State*>(context);
    try {
      state.handler(Copy(*raw));
    } catch (...) {
      if (state.handlerError) {
        try {
          state.handlerError(std::current_exception());
        } catch (...) { // NOLINT(bugprone-empty-catch): its own failure has nowhere to go
        }
      }
    }
  }

  std::unique_ptr<State> state_;
};

// The exports that need no session.

// Takes toasts off the screen and out of the history: those with a tag (in
// a group; none: the module's), a whole group, or all of the program's.
inline void removeToastsByTag(const Text& tag, const std::optional<Text>& group = std::nullopt) {
  detail::Check(RemoveToastsByTag(tag.c_str(), detail::PointerOf(group)), "RemoveToastsByTag");
}
inline void removeToastGroup(const Text& group) {
  detail::Check(RemoveToastGroup(group.c_str()), "RemoveToastGroup");
}
inline void removeAllToasts() { detail::Check(RemoveAllToasts(), "RemoveAllToasts"); }

// Moves the bar of the toast of this tag and group, also one of another
// process of the program; false when there is none with a bar.
inline bool updateProgress(const Text& tag, const std::optional<Text>& group, const Progress& progress) {
  return ShownToast(0, tag, group).updateProgress(progress);
}

inline NotificationSetting notificationSetting() {
  std::int32_t setting = BrevanoteNotificationsEnabled;
  detail::Check(GetNotificationSetting(&setting), "GetNotificationSetting");
  return static_cast<NotificationSetting>(setting);
}

struct Capabilities {
  bool inputs = false;         // BrevanoteCapabilityInputs
  bool clickAfterExit = false; // BrevanoteCapabilityClickAfterExit
};
inline Capabilities capabilities() {
  std::uint32_t flags = 0;
  detail::Check(GetToastCapabilities(&flags), "GetToastCapabilities");
  Capabilities answer;
  answer.inputs = (flags & BrevanoteCapabilityInputs) != 0;
  answer.clickAfterExit = (flags & BrevanoteCapabilityClickAfterExit) != 0;
  return answer;
}

// COM started this process for a toast's activator (ask before the Session).
inline bool isLaunchedByToast() noexcept { return IsLaunchedByToast() != 0; }
// The Start screen, or a Store app under the mouse cursor, is in front.
inline bool isMetroMode() noexcept { return IsMetroMode() != 0; }

} // namespace brevanote

#endif // BREVANOTE_HPP
