// Toast content: the template chosen, the image URL and the texts placed
// through the DOM, compared as whole documents.
#include "manager/names.h"
#include "platform/activation_factory.h"
#include "support/standin_fixture.h"
#include "toast/toast_content.h"

#include <string>

namespace {

constexpr HRESULT kRefused = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT kInsufficientBuffer = static_cast<HRESULT>(0x8007007Au);

class ToastContentTest : public StandinTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    ASSERT_EQ(InitializeToasts(&host_, WIDE("Content Test")), S_OK);
    statics_ =
        GetActivationFactory<winrt_toast::IToastNotificationManagerStatics>(kToastNotificationManagerClass);
    ForgetCalls();
  }
  void TearDown() override {
    statics_.Reset();
    StandinTest::TearDown();
  }

  struct Built {
    HRESULT hr;
    std::string xml;
  };
  Built Build(const WCHAR* title, const WCHAR* body, const WCHAR* imagePath) {
    try {
      const auto document = BuildToastContent(statics_.Get(), title, body, imagePath);
      return {S_OK, standin::SerializeDocument(document.Get())};
    } catch (const ToastException& failure) {
      return {failure.Result(), {}};
    }
  }

  InterfaceRef<winrt_toast::IToastNotificationManagerStatics> statics_;
};

std::string TextOnly(const std::string& title, const std::string& body) {
  return R"(<toast><visual><binding template="ToastText02"><text id="1">)" + title +
         R"(</text><text id="2">)" + body + "</text></binding></visual></toast>";
}

std::string WithImage(const std::string& source, const std::string& title, const std::string& body) {
  return R"(<toast><visual><binding template="ToastImageAndText02"><image id="1" src=")" + source +
         R"("/><text id="1">)" + title + R"(</text><text id="2">)" + body +
         "</text></binding></visual></toast>";
}

TEST_F(ToastContentTest, BuildsWholeDocumentsFromTheTemplates) {
  const std::u16string path251(251, u'p');
  const std::u16string path252(252, u'p');
  struct Case {
    const char* label;
    const WCHAR* title;
    const WCHAR* body;
    const WCHAR* imagePath;
    HRESULT hr;
    std::string xml;
    std::size_t textNodes; // appended, one per filled element or attribute
  } const cases[] = {
      {"text only", WIDE("Title"), WIDE("Body"), nullptr, S_OK,
       R"(<toast><visual><binding template="ToastText02"><text id="1">Title</text><text id="2">Body</text></binding></visual></toast>)",
       2},
      {"empty image path is text only", WIDE("Title"), WIDE("Body"), WIDE(""), S_OK,
       TextOnly("Title", "Body"), 2},
      {"image", WIDE("Title"), WIDE("Body"), WIDE("/tmp/picture.png"), S_OK,
       R"(<toast><visual><binding template="ToastImageAndText02"><image id="1" src="file:////tmp/picture.png"/><text id="1">Title</text><text id="2">Body</text></binding></visual></toast>)",
       3},
      {"single blank path", WIDE("T"), WIDE("B"), WIDE(" "), S_OK, WithImage("file:/// ", "T", "B"), 3},
      {"drive path with backslashes", WIDE("T"), WIDE("B"), WIDE("C:\\Users\\Zoë\\My Pictures\\a.png"), S_OK,
       WithImage("file:///C:\\Users\\Zoë\\My Pictures\\a.png", "T", "B"), 3},
      {"251 characters fill the buffer", WIDE("T"), WIDE("B"), path251.c_str(), S_OK,
       WithImage("file:///" + std::string(251, 'p'), "T", "B"), 3},
      {"252 characters are refused", WIDE("T"), WIDE("B"), path252.c_str(), kInsufficientBuffer, "", 0},
      {"markup in title and body", WIDE("<b>Fish & Chips</b>"), WIDE("\"1 < 2\" > 'x' &amp;"), nullptr, S_OK,
       TextOnly("&lt;b&gt;Fish &amp; Chips&lt;/b&gt;", "\"1 &lt; 2\" &gt; 'x' &amp;amp;"), 2},
      {"markup in the path", WIDE("T"), WIDE("B"), WIDE("C:\\a&b\"<c>.png"), S_OK,
       WithImage("file:///C:\\a&amp;b&quot;&lt;c&gt;.png", "T", "B"), 3},
      {"empty title and body still get text nodes", WIDE(""), WIDE(""), nullptr, S_OK, TextOnly("", ""), 2},
      {"non-ASCII", WIDE("Grüße aus Köln"), WIDE("日本語のテキスト"), WIDE("D:\\Фото\\été.png"), S_OK,
       WithImage("file:///D:\\Фото\\été.png", "Grüße aus Köln", "日本語のテキスト"), 3},
      {"surrogate pairs", WIDE("\U0001F600 smile"), WIDE("clef \U0001D11E"), nullptr, S_OK,
       TextOnly("\xF0\x9F\x98\x80 smile", "clef \xF0\x9D\x84\x9E"), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ForgetCalls();
    const Built built = Build(c.title, c.body, c.imagePath);
    EXPECT_EQ(built.hr, c.hr);
    EXPECT_EQ(built.xml, c.xml);
    EXPECT_EQ(CountOf("CreateTextNode"), c.textNodes);
    EXPECT_EQ(CountOf("AppendChild"), c.textNodes);
    if (FAILED(c.hr)) {
      // Refused before the document is touched.
      EXPECT_EQ(Calls(), std::vector<std::string>{"GetTemplateContent"});
    }
  }
}

TEST_F(ToastContentTest, TheImageIsFilledBeforeAnyTextIsLookedUp) {
  standin::FailCall("GetNamedItem", 1, kRefused);
  EXPECT_EQ(Build(WIDE("T"), WIDE("B"), WIDE("C:\\a.png")).hr, kRefused);
  EXPECT_EQ(CountOf("GetElementsByTagName"), 1u) << "only the image was looked up";
  EXPECT_EQ(CountOf("CreateTextNode"), 0u);
}

} // namespace
