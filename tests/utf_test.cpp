// The one UTF-8/UTF-16 converter: strict by default, U+FFFD for each
// maximal ill-formed part when asked.
#include "text/utf.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct Decoding {
  const char* label;
  std::string utf8;
  std::optional<std::u16string> strict; // nothing: an error
  std::u16string replaced;
};

TEST(Utf, FromUtf8AcceptsWellFormedTextOnly) {
  const Decoding cases[] = {
      {"ascii", "ab", u"ab", u"ab"},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"\u00E9\u20AC\U0001F600",
       u"\u00E9\u20AC\U0001F600"},
      {"largest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF", u"\U0010FFFF"},
      {"overlong two bytes", "\xC0\xAF", std::nullopt, u"\uFFFD\uFFFD"},
      {"overlong three bytes", "\xE0\x80\xAF", std::nullopt, u"\uFFFD\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", std::nullopt, u"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", std::nullopt, u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"cut sequence, then ascii",
       "\xE2\x82"
       "A",
       std::nullopt,
       u"\uFFFD"
       u"A"},
      {"cut at the end", "A\xF0\x9F\x98", std::nullopt, u"A\uFFFD"},
      {"lone continuation",
       "\x80"
       "A",
       std::nullopt,
       u"\uFFFD"
       u"A"},
      {"no lead byte", "\xF5\xFF", std::nullopt, u"\uFFFD\uFFFD"},
  };
  for (const Decoding& c : cases) {
    SCOPED_TRACE(c.label);
    std::u16string out;
    EXPECT_EQ(utf::FromUtf8(c.utf8, out), c.strict.has_value());
    if (c.strict) {
      EXPECT_EQ(out, *c.strict);
    }
    EXPECT_TRUE(utf::FromUtf8(c.utf8, out, utf::Invalid::Replace));
    EXPECT_EQ(out, c.replaced);
  }
}

struct Encoding {
  const char* label;
  std::u16string utf16;
  std::optional<std::string> strict;
  std::string replaced;
};

TEST(Utf, ToUtf8RefusesUnpairedSurrogates) {
  const Encoding cases[] = {
      {"pair", u"\U0001F600", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"lone high, then ascii", std::u16string{0xD83D, u'A'}, std::nullopt,
       "\xEF\xBF\xBD"
       "A"},
      {"lone high at the end", std::u16string{u'A', 0xD83D}, std::nullopt, "A\xEF\xBF\xBD"},
      {"lone low", std::u16string{0xDE00}, std::nullopt, "\xEF\xBF\xBD"},
      {"low before high", std::u16string{0xDE00, 0xD83D}, std::nullopt, "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Encoding& c : cases) {
    SCOPED_TRACE(c.label);
    std::string out;
    EXPECT_EQ(utf::ToUtf8(c.utf16.data(), c.utf16.size(), out), c.strict.has_value());
    if (c.strict) {
      EXPECT_EQ(out, *c.strict);
    }
    EXPECT_TRUE(utf::ToUtf8(c.utf16.data(), c.utf16.size(), out, utf::Invalid::Replace));
    EXPECT_EQ(out, c.replaced);
  }
}

} // namespace
