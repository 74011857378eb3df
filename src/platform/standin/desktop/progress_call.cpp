#include "platform/standin/desktop/progress_call.h"

#include "platform/standin/desktop/shown_labels.h"
#include "platform/standin/utf8.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <variant>

namespace standin {
namespace {

constexpr char kValueHint[] = "value";
constexpr char kSenderPidHint[] = "sender-pid";

// The stored text: records of a key byte and its fields, each field
// "LENGTH:BYTES" with the length in decimal. One field each: 'a' the app
// name, 'i' the app icon, 's' the summary, 'b' the body, 't' the expire
// timeout, 'p' the bar's title, 'c' one entry of the actions list, 'm'
// ("1") a body of markup; two
// (name, value): 'h' a string hint, 'y' a byte hint, 'o' a boolean hint
// ("0" or "1"), 'n' an INT32 hint, 'v' a hint of another number type (its
// D-Bus type letter, then the number); numbers in decimal, a double as
// its shortest text that reads back the same.
void Field(std::string& out, std::string_view bytes) {
  out += std::to_string(bytes.size());
  out += ':';
  out += bytes;
}

void Record(std::string& out, char key, std::string_view first) {
  out += key;
  Field(out, first);
}

void Record(std::string& out, char key, std::string_view name, std::string_view value) {
  Record(out, key, name);
  Field(out, value);
}

// Reads one field at `text`'s front, which it then leaves behind.
std::optional<std::string_view> TakeField(std::string_view& text) {
  const std::size_t colon = text.find(':');
  if (colon == 0 || colon == std::string_view::npos || colon > 4) {
    return std::nullopt;
  }
  std::size_t length = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + colon, length);
  if (error != std::errc() || end != text.data() + colon || length > text.size() - colon - 1) {
    return std::nullopt;
  }
  const std::string_view bytes = text.substr(colon + 1, length);
  text.remove_prefix(colon + 1 + length);
  return bytes;
}

template <typename Number> bool ReadNumber(std::string_view text, Number& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size();
}

// A NumberHint as its type letter and its number.
std::string NumberText(const NumberHint& value) {
  static constexpr char kLetters[] = "nquxtd"; // in the variant's order
  return std::visit(
      [&value](auto number) {
        char digits[32];
        const auto written = std::to_chars(digits, digits + sizeof(digits), number);
        return kLetters[value.index()] + std::string(digits, written.ptr);
      },
      value);
}

template <typename Number> bool ReadNumberHint(std::string_view text, NumberHint& value) {
  Number number{};
  if (!ReadNumber(text, number)) {
    return false;
  }
  value = number;
  return true;
}

bool ReadNumberText(std::string_view text, NumberHint& value) {
  if (text.empty()) {
    return false;
  }
  const std::string_view number = text.substr(1);
  switch (text.front()) {
  case 'n':
    return ReadNumberHint<std::int16_t>(number, value);
  case 'q':
    return ReadNumberHint<std::uint16_t>(number, value);
  case 'u':
    return ReadNumberHint<std::uint32_t>(number, value);
  case 'x':
    return ReadNumberHint<std::int64_t>(number, value);
  case 't':
    return ReadNumberHint<std::uint64_t>(number, value);
  case 'd':
    return ReadNumberHint<double>(number, value);
  default:
    return false;
  }
}

bool ReadRecord(char key, std::string_view& text, ProgressCall& read) {
  NotifyCall& call = read.call;
  const std::optional<std::string_view> first = TakeField(text);
  if (!first) {
    return false;
  }
  switch (key) {
  case 'a':
    call.appName = *first;
    return true;
  case 'i':
    call.appIcon = *first;
    return true;
  case 's':
    call.summary = *first;
    return true;
  case 'b':
    call.body = *first;
    return true;
  case 'p':
    read.title = *first;
    return true;
  case 'c':
    call.actions.emplace_back(*first);
    return true;
  case 'm':
    read.bodyMarkup = *first == "1";
    return *first == "1";
  case 't':
    return ReadNumber(*first, call.expireTimeout);
  default:
    break;
  }
  const std::optional<std::string_view> value = TakeField(text);
  if (!value) {
    return false;
  }
  const std::string name(*first);
  switch (key) {
  case 'h':
    call.hints[name] = *value;
    return true;
  case 'y': {
    unsigned byte = 0;
    if (!ReadNumber(*value, byte) || byte > 0xFF) {
      return false;
    }
    call.byteHints[name] = static_cast<std::uint8_t>(byte);
    return true;
  }
  case 'o':
    if (*value != "0" && *value != "1") {
      return false;
    }
    call.booleanHints[name] = *value == "1";
    return true;
  case 'n':
    return ReadNumber(*value, call.int32Hints[name]);
  case 'v':
    return ReadNumberText(*value, call.numberHints[name]);
  default:
    return false;
  }
}

} // namespace

std::optional<std::int32_t> ProgressPercent(const WideString& value) {
  const std::string text = Narrow(value);
  double fraction = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fraction);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(fraction)) {
    return std::nullopt;
  }
  const double percent = std::round(fraction * 100);
  return static_cast<std::int32_t>(percent < 0 ? 0 : percent > 100 ? 100 : percent);
}

NotifyCall WithProgress(const ProgressCall& base, const ContentView::Progress& progress) {
  NotifyCall call = base.call;
  const std::optional<std::int32_t> percent = ProgressPercent(progress.value);
  if (percent) {
    call.int32Hints[kValueHint] = *percent;
  } else {
    call.int32Hints.erase(kValueHint);
  }
  const auto line = [&call](const std::string& text) {
    if (!text.empty()) {
      call.body += (call.body.empty() ? "" : "\n") + text;
    }
  };
  line(base.title);
  line(!progress.valueText.empty() ? Narrow(progress.valueText)
       : percent                   ? std::to_string(*percent) + "%"
                                   : std::string());
  line(Narrow(progress.status));
  return call;
}

std::string StoreProgressCall(const ProgressCall& base) {
  const NotifyCall& call = base.call;
  std::string out;
  Record(out, 'a', call.appName);
  Record(out, 'i', call.appIcon);
  Record(out, 's', call.summary);
  Record(out, 'b', call.body);
  Record(out, 't', std::to_string(call.expireTimeout));
  Record(out, 'p', base.title);
  if (base.bodyMarkup) {
    Record(out, 'm', "1");
  }
  for (const std::string& each : call.actions) {
    Record(out, 'c', each);
  }
  for (const auto& [name, value] : call.hints) {
    Record(out, 'h', name, value);
  }
  for (const auto& [name, value] : call.byteHints) {
    Record(out, 'y', name, std::to_string(value));
  }
  for (const auto& [name, value] : call.booleanHints) {
    Record(out, 'o', name, value ? "1" : "0");
  }
  for (const auto& [name, value] : call.int32Hints) {
    if (name != kValueHint) {
      Record(out, 'n', name, std::to_string(value));
    }
  }
  // Not the process that showed it: an update from another has its own.
  for (const auto& [name, value] : call.numberHints) {
    if (name != kSenderPidHint) {
      Record(out, 'v', name, NumberText(value));
    }
  }
  return out.size() <= kMaxStoredCallBytes ? out : std::string();
}

std::optional<ProgressCall> ReadProgressCall(std::string_view text) {
  if (text.empty() || text.size() > kMaxStoredCallBytes) {
    return std::nullopt;
  }
  ProgressCall read;
  while (!text.empty()) {
    const char key = text.front();
    text.remove_prefix(1);
    if (!ReadRecord(key, text, read)) {
      return std::nullopt;
    }
  }
  // An odd actions list is no call of ours.
  if (read.call.actions.size() % 2 != 0) {
    return std::nullopt;
  }
  return read;
}

} // namespace standin
