#include "hint_argument.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The leading digits as a 64-bit unsigned number, saturated, as GLib's
// g_ascii_strtoull reads them (nothing read is 0).
std::uint64_t LeadingUnsigned(const char* text) {
  errno = 0;
  const unsigned long long value = std::strtoull(text, nullptr, 10);
  return errno == ERANGE ? std::numeric_limits<std::uint64_t>::max() : value;
}

std::string Decimal(double value) {
  char text[64];
  std::snprintf(text, sizeof(text), "%.17g", value);
  return text;
}

// GVariant's text of one basic value. Its keywords and @-types name the
// type; without them an integer is an int32, a number with a point or an
// exponent a double.
class VariantText {
public:
  explicit VariantText(std::string_view text) : text_(text) {}

  bool Read(HintArgument& hint) {
    SkipSpace();
    char type = 0;
    if (!ReadType(type)) {
      return false;
    }
    SkipSpace();
    if (!ReadValue(type, hint)) {
      return false;
    }
    SkipSpace();
    return text_.empty();
  }

  bool IsContainer() const {
    const std::size_t first = text_.find_first_not_of(" \t\n");
    return first != std::string_view::npos && std::strchr("[({<", text_[first]) != nullptr;
  }

private:
  void SkipSpace() {
    while (!text_.empty() && (text_.front() == ' ' || text_.front() == '\t' || text_.front() == '\n')) {
      text_.remove_prefix(1);
    }
  }

  // "@T" or a keyword; none leaves `type` 0 (from the value).
  bool ReadType(char& type) {
    if (!text_.empty() && text_.front() == '@') {
      if (text_.size() < 2 || std::strchr("bynqiuxtds", text_[1]) == nullptr) {
        return false;
      }
      type = text_[1];
      text_.remove_prefix(2);
      return true;
    }
    static const struct {
      const char* word;
      char type;
    } kKeywords[] = {{"boolean", 'b'}, {"byte", 'y'},  {"int16", 'n'},  {"uint16", 'q'}, {"int32", 'i'},
                     {"uint32", 'u'},  {"int64", 'x'}, {"uint64", 't'}, {"double", 'd'}, {"string", 's'}};
    for (const auto& keyword : kKeywords) {
      const std::size_t length = std::strlen(keyword.word);
      if (text_.substr(0, length) == keyword.word &&
          (text_.size() == length || text_[length] == ' ' || text_[length] == '\t')) {
        type = keyword.type;
        text_.remove_prefix(length);
        return true;
      }
    }
    return true;
  }

  bool ReadValue(char type, HintArgument& hint) {
    if (text_.empty()) {
      return false;
    }
    if (text_.front() == '\'' || text_.front() == '"') {
      hint.type = BrevanoteHintString;
      return (type == 0 || type == 's') && ReadString(hint.value);
    }
    if (text_.substr(0, 4) == "true" || text_.substr(0, 5) == "false") {
      const bool value = text_.front() == 't';
      text_.remove_prefix(value ? 4 : 5);
      hint.type = BrevanoteHintBoolean;
      hint.value = value ? "true" : "false";
      return type == 0 || type == 'b';
    }
    return ReadNumber(type, hint);
  }

  bool ReadString(std::string& value) {
    const char quote = text_.front();
    text_.remove_prefix(1);
    while (!text_.empty() && text_.front() != quote) {
      char c = text_.front();
      text_.remove_prefix(1);
      if (c == '\\') {
        if (text_.empty()) {
          return false;
        }
        c = text_.front();
        text_.remove_prefix(1);
        switch (c) {
        case 'n':
          c = '\n';
          break;
        case 't':
          c = '\t';
          break;
        case 'r':
          c = '\r';
          break;
        default:
          break; // \\, \', \" and any other as itself
        }
      }
      value += c;
    }
    if (text_.empty()) {
      return false; // no closing quote
    }
    text_.remove_prefix(1);
    return true;
  }

  bool ReadNumber(char type, HintArgument& hint) {
    const std::size_t end = text_.find_first_of(" \t\n");
    const std::string number(text_.substr(0, end));
    text_.remove_prefix(number.size());
    const bool real = number.find_first_of(".eE") != std::string::npos && number.find("0x") != 0;
    if (type == 0) {
      type = real ? 'd' : 'i';
    }
    if (type == 'd') {
      char* stop = nullptr;
      const double value = std::strtod(number.c_str(), &stop);
      hint.type = BrevanoteHintDouble;
      hint.value = Decimal(value);
      return !number.empty() && *stop == 0;
    }
    if (real || number.empty()) {
      return false;
    }
    char* stop = nullptr;
    errno = 0;
    const bool negative = number[0] == '-';
    const long long signedValue = negative ? std::strtoll(number.c_str(), &stop, 0) : 0;
    const unsigned long long unsignedValue = negative ? 0 : std::strtoull(number.c_str(), &stop, 0);
    if (*stop != 0 || errno == ERANGE) {
      return false;
    }
    static const struct {
      char type;
      std::int32_t hintType;
      long long lowest;
      unsigned long long highest;
    } kRanges[] = {
        {'y', BrevanoteHintByte, 0, 0xFF},         {'n', BrevanoteHintInt16, INT16_MIN, INT16_MAX},
        {'q', BrevanoteHintUInt16, 0, UINT16_MAX}, {'i', BrevanoteHintInt32, INT32_MIN, INT32_MAX},
        {'u', BrevanoteHintUInt32, 0, UINT32_MAX}, {'x', BrevanoteHintInt64, INT64_MIN, INT64_MAX},
        {'t', BrevanoteHintUInt64, 0, UINT64_MAX},
    };
    for (const auto& range : kRanges) {
      if (range.type == type) {
        hint.type = range.hintType;
        hint.value = negative ? std::to_string(signedValue) : std::to_string(unsignedValue);
        return negative ? signedValue >= range.lowest : unsignedValue <= range.highest;
      }
    }
    return false; // a number given as a boolean or string
  }

  std::string_view text_;
};

} // namespace

bool SameInAnyCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) {
      return false;
    }
  }
  return true;
}

bool ParseHintArgument(const char* argument, HintArgument& hint, std::string& why) {
  const char* firstColon = std::strchr(argument, ':');
  const char* secondColon = firstColon == nullptr ? nullptr : std::strchr(firstColon + 1, ':');
  if (secondColon == nullptr) {
    why = "Invalid hint syntax specified. Use TYPE:NAME:VALUE.";
    return false;
  }
  const std::string_view type(argument, static_cast<std::size_t>(firstColon - argument));
  hint.name.assign(firstColon + 1, secondColon);
  const char* value = secondColon + 1;
  const auto unreadable = [&] {
    why = std::string("Value \"") + value + "\" of hint \"" + hint.name +
          "\" could not be parsed as type \"" + std::string(type) + "\".";
    return false;
  };
  if (SameInAnyCase(type, "string")) {
    hint.type = BrevanoteHintString;
    hint.value = value;
  } else if (SameInAnyCase(type, "int")) {
    if (!IsDigit(*value)) {
      return unreadable();
    }
    hint.type = BrevanoteHintInt32;
    hint.value = std::to_string(static_cast<std::int32_t>(LeadingUnsigned(value)));
  } else if (SameInAnyCase(type, "double")) {
    if (!IsDigit(*value)) {
      return unreadable();
    }
    hint.type = BrevanoteHintDouble;
    hint.value = Decimal(std::strtod(value, nullptr));
  } else if (SameInAnyCase(type, "byte")) {
    const std::uint64_t byte = LeadingUnsigned(value);
    if (byte > 0xFF) {
      return unreadable();
    }
    hint.type = BrevanoteHintByte;
    hint.value = std::to_string(byte);
  } else if (SameInAnyCase(type, "boolean")) {
    const bool truth = SameInAnyCase(value, "true") || (IsDigit(*value) && LeadingUnsigned(value) != 0);
    hint.type = BrevanoteHintBoolean;
    hint.value = truth ? "true" : "false";
  } else if (SameInAnyCase(type, "variant")) {
    VariantText text(value);
    if (text.IsContainer()) {
      why = std::string("Value \"") + value + "\" of hint \"" + hint.name +
            "\": a variant hint holds one boolean, number or string, not a container";
      return false;
    }
    if (!text.Read(hint)) {
      return unreadable();
    }
  } else {
    why = "Invalid hint type \"" + std::string(type) +
          "\". Valid types are int, double, string, byte, boolean and variant.";
    return false;
  }
  if (hint.name.empty()) {
    why = "Invalid hint syntax specified. Use TYPE:NAME:VALUE.";
    return false;
  }
  return true;
}
