// The second interface's content: a ToastGeneric document built element by
// element, compared whole; and the checks that refuse what it cannot hold.
#include "support/standin_fixture.h"
#include "toast/generic_toast_content.h"

#include <string>
#include <vector>

namespace {

constexpr HRESULT kRefused = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT kInsufficientBuffer = static_cast<HRESULT>(0x8007007Au);

BrevanoteToast Toast(const WCHAR* title, const WCHAR* body) {
  BrevanoteToast toast{};
  toast.size = sizeof(toast);
  toast.title = title;
  toast.body = body;
  return toast;
}

class GenericToastContentTest : public StandinTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    ASSERT_EQ(InitializeToasts(&host_, WIDE("Content Test")), S_OK);
    ForgetCalls();
  }

  struct Built {
    HRESULT hr;
    std::string xml;
  };
  static Built Build(const BrevanoteToast& toast) {
    try {
      const auto document = BuildGenericToastContent(toast);
      return {S_OK, standin::SerializeDocument(document.Get())};
    } catch (const ToastException& failure) {
      return {failure.Result(), {}};
    }
  }
};

std::string Generic(const std::string& toastAttributes, const std::string& binding,
                    const std::string& after = "") {
  return "<toast" + toastAttributes + R"(><visual><binding template="ToastGeneric">)" + binding +
         "</binding></visual>" + after + "</toast>";
}

TEST_F(GenericToastContentTest, BuildsWholeDocuments) {
  const BrevanoteButton buttons[] = {{WIDE("Reply"), WIDE("action=reply&id=7")}, {WIDE("<Later>"), WIDE("")}};
  const std::u16string path252(252, u'p');
  struct Case {
    const char* label;
    BrevanoteToast toast;
    HRESULT hr;
    std::string xml;
  };
  std::vector<Case> cases;
  cases.push_back({"title and body", Toast(WIDE("Title"), WIDE("Body")), S_OK,
                   Generic("", "<text>Title</text><text>Body</text>")});
  cases.push_back({"empty strings still give text nodes", Toast(WIDE(""), WIDE("")), S_OK,
                   Generic("", "<text></text><text></text>")});
  {
    BrevanoteToast toast = Toast(WIDE("a<b>&\"c\""), WIDE("line\nbreak"));
    toast.attribution = WIDE("via <Chat> & co");
    cases.push_back({"markup stays characters", toast, S_OK,
                     Generic("", "<text>a&lt;b&gt;&amp;\"c\"</text><text>line\nbreak</text>"
                                 R"(<text placement="attribution">via &lt;Chat&gt; &amp; co</text>)")});
  }
  {
    BrevanoteToast toast = Toast(WIDE("T"), WIDE("B"));
    toast.imagePath = WIDE("C:\\Pictures\\a \"b\".png");
    cases.push_back(
        {"image", toast, S_OK,
         Generic("", R"(<image placement="appLogoOverride" src="file:///C:\Pictures\a &quot;b&quot;.png"/>)"
                     "<text>T</text><text>B</text>")});
  }
  {
    BrevanoteToast toast = Toast(WIDE("T"), WIDE("B"));
    toast.imagePath = WIDE("");
    toast.attribution = WIDE("");
    toast.launchArguments = WIDE("");
    cases.push_back(
        {"empty optional strings are absent", toast, S_OK, Generic("", "<text>T</text><text>B</text>")});
  }
  {
    BrevanoteToast toast = Toast(WIDE("T"), WIDE("B"));
    toast.launchArguments = WIDE("open=\"7\"");
    toast.duration = BrevanoteDurationLong;
    toast.scenario = BrevanoteScenarioReminder;
    toast.silent = 1;
    toast.buttons = buttons;
    toast.buttonCount = 2;
    cases.push_back({"everything", toast, S_OK,
                     Generic(R"( launch="open=&quot;7&quot;" duration="long" scenario="reminder")",
                             "<text>T</text><text>B</text>",
                             R"(<audio silent="true"/><actions>)"
                             R"(<action content="Reply" arguments="action=reply&amp;id=7"/>)"
                             R"(<action content="&lt;Later&gt;" arguments=""/></actions>)")});
  }
  for (const auto& [scenario, name] :
       {std::pair{BrevanoteScenarioAlarm, "alarm"}, std::pair{BrevanoteScenarioUrgent, "urgent"}}) {
    BrevanoteToast toast = Toast(WIDE("T"), WIDE("B"));
    toast.scenario = scenario;
    cases.push_back({name, toast, S_OK,
                     Generic(std::string(R"( scenario=")") + name + "\"", "<text>T</text><text>B</text>")});
  }
  {
    BrevanoteToast toast = Toast(WIDE("T"), WIDE("B"));
    toast.imagePath = path252.c_str();
    cases.push_back({"image path too long for the URL", toast, kInsufficientBuffer, ""});
  }
  for (const Case& each : cases) {
    SCOPED_TRACE(each.label);
    const Built built = Build(each.toast);
    EXPECT_EQ(built.hr, each.hr);
    EXPECT_EQ(built.xml, each.xml);
  }
}

TEST_F(GenericToastContentTest, ATooLongImagePathIsRefusedBeforeAnyDocumentIsMade) {
  const std::u16string path252(252, u'p');
  BrevanoteToast toast = Toast(WIDE("T"), WIDE("B"));
  toast.imagePath = path252.c_str();
  ASSERT_EQ(Build(toast).hr, kInsufficientBuffer);
  EXPECT_EQ(CountOf("RoActivateInstance"), 0U);
}

TEST_F(GenericToastContentTest, EveryFailingDomCallEndsTheBuildWithItsCode) {
  BrevanoteToast toast = Toast(WIDE("T"), WIDE("B"));
  const BrevanoteButton button{WIDE("Open"), WIDE("open")};
  toast.buttons = &button;
  toast.buttonCount = 1;
  toast.attribution = WIDE("A");
  for (const char* operation : {"RoActivateInstance", "ActivateInstance", "CreateElement", "SetAttribute",
                                "AppendChild", "CreateTextNode", "QueryInterface"}) {
    SCOPED_TRACE(operation);
    for (std::size_t nth = 1;; ++nth) {
      standin::ClearFaults();
      standin::FailCall(operation, nth, kRefused);
      const std::size_t before = standin::InjectedFailures();
      const Built built = Build(toast);
      if (standin::InjectedFailures() == before) {
        EXPECT_EQ(built.hr, S_OK);
        EXPECT_GT(nth, 1U) << "never called";
        break;
      }
      EXPECT_EQ(built.hr, kRefused) << "call " << nth;
    }
  }
  standin::ClearFaults();
}

TEST(GenericToastContentCheck, RefusesWhatTheContentCannotHold) {
  const BrevanoteButton fine{WIDE("L"), WIDE("a")};
  const BrevanoteButton six[6] = {fine, fine, fine, fine, fine, fine};
  const BrevanoteButton noLabel{nullptr, WIDE("a")};
  const BrevanoteButton noArguments{WIDE("L"), nullptr};
  const std::u16string longest(BREVANOTE_MAX_LABEL_LENGTH, u't');
  const std::u16string tooLong(BREVANOTE_MAX_LABEL_LENGTH + 1, u't');
  const std::u16string longestCategory(BREVANOTE_MAX_CATEGORY_LENGTH, u'c');
  const std::u16string tooLongCategory(BREVANOTE_MAX_CATEGORY_LENGTH + 1, u'c');
  struct Case {
    const char* label;
    void (*change)(BrevanoteToast&, const void*);
    const void* with;
    HRESULT hr;
  } const cases[] = {
      {"as given", [](BrevanoteToast&, const void*) {}, nullptr, S_OK},
      {"size of the first version", [](BrevanoteToast& t, const void*) { t.size = BREVANOTE_TOAST_SIZE_V1; },
       nullptr, S_OK},
      {"size below the first version",
       [](BrevanoteToast& t, const void*) { t.size = BREVANOTE_TOAST_SIZE_V1 - 4; }, nullptr, E_INVALIDARG},
      {"size of a later, larger struct", [](BrevanoteToast& t, const void*) { t.size = sizeof(t) + 16; },
       nullptr, S_OK},
      {"null title", [](BrevanoteToast& t, const void*) { t.title = nullptr; }, nullptr, E_INVALIDARG},
      {"null body", [](BrevanoteToast& t, const void*) { t.body = nullptr; }, nullptr, E_INVALIDARG},
      {"five buttons",
       [](BrevanoteToast& t, const void* b) {
         t.buttons = static_cast<const BrevanoteButton*>(b);
         t.buttonCount = 5;
       },
       six, S_OK},
      {"six buttons",
       [](BrevanoteToast& t, const void* b) {
         t.buttons = static_cast<const BrevanoteButton*>(b);
         t.buttonCount = 6;
       },
       six, E_INVALIDARG},
      {"a count without buttons", [](BrevanoteToast& t, const void*) { t.buttonCount = 1; }, nullptr,
       E_INVALIDARG},
      {"a button without label",
       [](BrevanoteToast& t, const void* b) {
         t.buttons = static_cast<const BrevanoteButton*>(b);
         t.buttonCount = 1;
       },
       &noLabel, E_INVALIDARG},
      {"a button without arguments",
       [](BrevanoteToast& t, const void* b) {
         t.buttons = static_cast<const BrevanoteButton*>(b);
         t.buttonCount = 1;
       },
       &noArguments, E_INVALIDARG},
      {"unknown duration", [](BrevanoteToast& t, const void*) { t.duration = 2; }, nullptr, E_INVALIDARG},
      {"negative scenario", [](BrevanoteToast& t, const void*) { t.scenario = -1; }, nullptr, E_INVALIDARG},
      {"unknown scenario", [](BrevanoteToast& t, const void*) { t.scenario = 4; }, nullptr, E_INVALIDARG},
      {"longest tag", [](BrevanoteToast& t, const void* s) { t.tag = static_cast<const WCHAR*>(s); },
       longest.c_str(), S_OK},
      {"tag too long", [](BrevanoteToast& t, const void* s) { t.tag = static_cast<const WCHAR*>(s); },
       tooLong.c_str(), E_INVALIDARG},
      {"group too long", [](BrevanoteToast& t, const void* s) { t.group = static_cast<const WCHAR*>(s); },
       tooLong.c_str(), E_INVALIDARG},
      {"longest category",
       [](BrevanoteToast& t, const void* s) { t.category = static_cast<const WCHAR*>(s); },
       longestCategory.c_str(), S_OK},
      {"category too long",
       [](BrevanoteToast& t, const void* s) { t.category = static_cast<const WCHAR*>(s); },
       tooLongCategory.c_str(), E_INVALIDARG},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.label);
    BrevanoteToast toast = Toast(WIDE("T"), WIDE("B"));
    each.change(toast, each.with);
    EXPECT_EQ(CheckToastContent(toast), each.hr);
  }
}

TEST(GenericToastContentCheck, DesktopHintsFollowTheirTypesRules) {
  const std::u16string longestName(64, u'n');
  const std::u16string tooLongName(65, u'n');
  const std::u16string longestString(4096, u's');
  const std::u16string tooLongString(4097, u's');
  struct Case {
    const char* label;
    BrevanoteDesktopHint hint;
    HRESULT hr;
  } const cases[] = {
      {"a string", {u"x-kde-origin-name", BrevanoteHintString, u"Chat"}, S_OK},
      {"an empty string", {u"s", BrevanoteHintString, u""}, S_OK},
      {"the longest string", {u"s", BrevanoteHintString, longestString.c_str()}, S_OK},
      {"a string too long", {u"s", BrevanoteHintString, tooLongString.c_str()}, E_INVALIDARG},
      {"the longest name", {longestName.c_str(), BrevanoteHintInt32, u"1"}, S_OK},
      {"a name too long", {tooLongName.c_str(), BrevanoteHintInt32, u"1"}, E_INVALIDARG},
      {"an empty name", {u"", BrevanoteHintInt32, u"1"}, E_INVALIDARG},
      {"no name", {nullptr, BrevanoteHintInt32, u"1"}, E_INVALIDARG},
      {"a control character in the name", {u"a\nb", BrevanoteHintInt32, u"1"}, E_INVALIDARG},
      {"no value", {u"n", BrevanoteHintString, nullptr}, E_INVALIDARG},
      {"an unknown type", {u"n", 10, u"1"}, E_INVALIDARG},
      {"a negative type", {u"n", -1, u"1"}, E_INVALIDARG},
      {"int32 at its ends", {u"n", BrevanoteHintInt32, u"-2147483648"}, S_OK},
      {"int32 beyond", {u"n", BrevanoteHintInt32, u"2147483648"}, E_INVALIDARG},
      {"int32 with more after it", {u"n", BrevanoteHintInt32, u"5x"}, E_INVALIDARG},
      {"int32 with a space", {u"n", BrevanoteHintInt32, u" 5"}, E_INVALIDARG},
      {"int32 empty", {u"n", BrevanoteHintInt32, u""}, E_INVALIDARG},
      {"byte 255", {u"n", BrevanoteHintByte, u"255"}, S_OK},
      {"byte 256", {u"n", BrevanoteHintByte, u"256"}, E_INVALIDARG},
      {"byte below 0", {u"n", BrevanoteHintByte, u"-1"}, E_INVALIDARG},
      {"int16 below its range", {u"n", BrevanoteHintInt16, u"-32769"}, E_INVALIDARG},
      {"uint16 65535", {u"n", BrevanoteHintUInt16, u"65535"}, S_OK},
      {"uint32 4294967295", {u"n", BrevanoteHintUInt32, u"4294967295"}, S_OK},
      {"uint32 below 0", {u"n", BrevanoteHintUInt32, u"-1"}, E_INVALIDARG},
      {"int64 at its end", {u"n", BrevanoteHintInt64, u"-9223372036854775808"}, S_OK},
      {"uint64 at its end", {u"n", BrevanoteHintUInt64, u"18446744073709551615"}, S_OK},
      {"uint64 beyond", {u"n", BrevanoteHintUInt64, u"18446744073709551616"}, E_INVALIDARG},
      {"a double", {u"n", BrevanoteHintDouble, u"-2.5e3"}, S_OK},
      {"a double that is infinite", {u"n", BrevanoteHintDouble, u"inf"}, E_INVALIDARG},
      {"a double that is no number", {u"n", BrevanoteHintDouble, u"nan"}, E_INVALIDARG},
      {"a double in another locale's spelling", {u"n", BrevanoteHintDouble, u"2,5"}, E_INVALIDARG},
      {"true", {u"n", BrevanoteHintBoolean, u"true"}, S_OK},
      {"0", {u"n", BrevanoteHintBoolean, u"0"}, S_OK},
      {"yes", {u"n", BrevanoteHintBoolean, u"yes"}, E_INVALIDARG},
      {"a non-ASCII digit", {u"n", BrevanoteHintInt32, u"\u0661"}, E_INVALIDARG},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.label);
    BrevanoteToast toast = Toast(WIDE("T"), WIDE("B"));
    toast.desktopHints = &each.hint;
    toast.desktopHintCount = 1;
    EXPECT_EQ(CheckToastContent(toast), each.hr);
  }
}

TEST(GenericToastContentCheck, DesktopHintsAreCountedNamedOnceAndReadOnlyFromTheFifthVersion) {
  std::vector<std::u16string> names;
  std::vector<BrevanoteDesktopHint> hints;
  names.reserve(BREVANOTE_MAX_DESKTOP_HINTS + 1);
  hints.reserve(BREVANOTE_MAX_DESKTOP_HINTS + 1);
  for (int i = 0; i <= BREVANOTE_MAX_DESKTOP_HINTS; ++i) {
    names.push_back(u"h" + std::u16string(1, static_cast<char16_t>(u'A' + i)));
  }
  for (const std::u16string& name : names) {
    hints.push_back({name.c_str(), BrevanoteHintBoolean, u"1"});
  }
  BrevanoteToast toast = Toast(WIDE("T"), WIDE("B"));
  toast.desktopHints = hints.data();
  toast.desktopHintCount = BREVANOTE_MAX_DESKTOP_HINTS;
  EXPECT_EQ(CheckToastContent(toast), S_OK);
  toast.desktopHintCount = BREVANOTE_MAX_DESKTOP_HINTS + 1;
  EXPECT_EQ(CheckToastContent(toast), E_INVALIDARG) << "one too many";
  hints[1].name = hints[0].name;
  toast.desktopHintCount = 2;
  EXPECT_EQ(CheckToastContent(toast), E_INVALIDARG) << "a name twice";
  toast.desktopHints = nullptr;
  EXPECT_EQ(CheckToastContent(toast), E_INVALIDARG) << "a count without hints";
  // A host of the fourth version never passed them: what lies past its
  // size is not read.
  toast.size = BREVANOTE_TOAST_SIZE_V4;
  toast.noDefaultAction = 1;
  const BrevanoteToast older = ToastOfThisVersion(toast);
  EXPECT_EQ(older.desktopHints, nullptr);
  EXPECT_EQ(older.desktopHintCount, 0u);
  EXPECT_EQ(older.noDefaultAction, 0);
  EXPECT_EQ(CheckToastContent(older), S_OK);
}

} // namespace
