// GetLastToastErrorText: the platform's words for the calling thread's last
// failing export call reach the host, and only for that call, else the
// system's message for the code; the copy's contract (truncation, the
// length, null arguments).
#include "brevanote.h"
#include "platform/interface_ref.h"
#include "platform/platform_error_text.h"
#include "platform/restricted_error_info.h"
#include "platform/standin/com_object.h"
#include "platform/standin/originated_error.h"
#include "support/standin_fixture.h"
#include "support/test_screen.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <thread>

namespace {

constexpr HRESULT kRefused = BREVANOTE_ERROR_REQUEST_REFUSED;
constexpr HRESULT kBufferTooSmall = BREVANOTE_ERROR_INSUFFICIENT_BUFFER;
const WideString kWords = WIDE("org.freedesktop.Notifications.Error.Refused: too many toasts");
// What a refusal without the platform's words leaves: the system's message
// for the code, marked as such.
const WideString kSystemWords = WIDE("system: The request was refused.");

// The whole text, as a host that sizes its buffer first gets it.
WideString LastErrorText() {
  uint32_t length = 0xFFFFFFFFu;
  const HRESULT sized = GetLastToastErrorText(nullptr, 0, &length);
  EXPECT_EQ(sized, length == 0 ? S_OK : kBufferTooSmall);
  WideString text(length + 1, WCHAR{'#'});
  EXPECT_EQ(GetLastToastErrorText(&text[0], length + 1, &length), S_OK);
  EXPECT_EQ(text[length], 0);
  text.resize(length);
  return text;
}

class ErrorTextTest : public StandinTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    ASSERT_EQ(InitializeToasts(&host_, WIDE("Error Text Test")), S_OK);
  }

  static HRESULT ShowRich() {
    const BrevanoteToast toast = PlainToastContent();
    ToastId id = 0;
    return ShowToastWithContent(&toast, &id);
  }
};

TEST_F(ErrorTextTest, ARefusalsWordsReachTheHostUntilTheNextCall) {
  EXPECT_EQ(LastErrorText(), WideString());
  standin::SetShowRefusal(kRefused, kWords);
  EXPECT_EQ(ShowRich(), kRefused);
  EXPECT_EQ(LastErrorText(), kWords);
  // Asking again changes nothing.
  EXPECT_EQ(LastErrorText(), kWords);

  // The five exports too, and each next call of any export starts afresh.
  ToastId id = 0;
  EXPECT_EQ(ShowToast(WIDE("T"), WIDE("B"), nullptr, 0, &id), kRefused);
  EXPECT_EQ(LastErrorText(), kWords);
  EXPECT_EQ(IsMetroMode(), 0);
  EXPECT_EQ(LastErrorText(), WideString());

  EXPECT_EQ(ShowRich(), kRefused);
  standin::SetShowRefusal(S_OK);
  EXPECT_EQ(RemoveAllToasts(), S_OK);
  EXPECT_EQ(LastErrorText(), WideString());

  // A failure without words of its own reports the system's, never older
  // ones.
  standin::SetShowRefusal(kRefused, kWords);
  EXPECT_EQ(ShowRich(), kRefused);
  standin::SetShowRefusal(kRefused);
  EXPECT_EQ(ShowRich(), kRefused);
  EXPECT_EQ(LastErrorText(), kSystemWords);

  // Nothing is left in the thread's error object for the host to trip on.
  standin::SetShowRefusal(kRefused, kWords);
  EXPECT_EQ(ShowRich(), kRefused);
  IErrorInfo* left = nullptr;
  EXPECT_EQ(GetErrorInfo(0, &left), S_FALSE);
  EXPECT_EQ(left, nullptr);
}

TEST_F(ErrorTextTest, WordsThatAreNotTheCallsAreLeftOut) {
  // Words the platform left for another failing call.
  standin::SetShowRefusal(kRefused, kWords, E_FAIL);
  EXPECT_EQ(ShowRich(), kRefused);
  EXPECT_EQ(LastErrorText(), kSystemWords);

  // The host's own error object, from before the call.
  standin::SetShowRefusal(kRefused);
  standin::OriginateError(kRefused, WIDE("the host's own failure"));
  EXPECT_EQ(ShowRich(), kRefused);
  EXPECT_EQ(LastErrorText(), kSystemWords);

  // Another thread's failure, and this thread's from another thread.
  standin::SetShowRefusal(kRefused, kWords);
  EXPECT_EQ(ShowRich(), kRefused);
  WideString seenElsewhere = WIDE("unread");
  std::thread([&seenElsewhere] { seenElsewhere = LastErrorText(); }).join();
  EXPECT_EQ(seenElsewhere, WideString());
  EXPECT_EQ(LastErrorText(), kWords);
}

// Without the platform's words: the system's message for the code after
// the mark, the module's own refusals too; nothing for a code without one.
TEST_F(ErrorTextTest, AFailureWithoutWordsHasTheSystemsMessageForItsCode) {
  const struct {
    const char* what;
    HRESULT code;
    WideString text;
  } cases[] = {
      {"no notification platform", REGDB_E_CLASSNOTREG, WIDE("system: Class not registered.")},
      {"a Win32 error", HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), WIDE("system: Access is denied.")},
      {"a code the system has no message for", static_cast<HRESULT>(0x80041234u), WideString()},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    standin::SetShowRefusal(each.code);
    EXPECT_EQ(ShowRich(), each.code);
    EXPECT_EQ(LastErrorText(), each.text);
  }
  ToastId id = 0;
  EXPECT_EQ(ShowToastWithContent(nullptr, &id), E_INVALIDARG);
  EXPECT_EQ(LastErrorText(), WIDE("system: The parameter is incorrect."));
}

// The stand-in's FormatMessageW, as Windows's answers: a Win32 error alone
// as its HRESULT, the line break at the end, nothing cut.
TEST(SystemMessageTest, FormatMessageAnswersAsWindowsDoes) {
  constexpr DWORD kFlags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  const struct {
    const char* what;
    DWORD flags;
    DWORD code;
    DWORD size;
    DWORD written;
    LSTATUS error; // when nothing was written
  } cases[] = {
      {"an HRESULT", kFlags, 0x80070005u, 64, 19, 0},
      {"the Win32 error alone", kFlags, 5, 64, 19, 0},
      {"just room for the terminator", kFlags, 5, 20, 19, 0},
      {"one character short", kFlags, 5, 19, 0, ERROR_INSUFFICIENT_BUFFER},
      {"no message", kFlags, 0x80041234u, 64, 0, ERROR_MR_MID_NOT_FOUND},
      {"no success message", kFlags, 0, 64, 0, ERROR_MR_MID_NOT_FOUND},
      {"another source", FORMAT_MESSAGE_IGNORE_INSERTS, 5, 64, 0, ERROR_INVALID_PARAMETER},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    WCHAR buffer[64];
    std::fill(std::begin(buffer), std::end(buffer), WCHAR{'#'});
    SetLastError(0);
    EXPECT_EQ(FormatMessageW(each.flags, nullptr, each.code, 0, buffer, each.size, nullptr), each.written);
    if (each.written == 0) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(each.error));
    } else {
      EXPECT_EQ(WideString(buffer), WIDE("Access is denied.\r\n"));
    }
  }
  EXPECT_EQ(SystemErrorText(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)), WIDE("Access is denied."));
}

TEST_F(ErrorTextTest, TheCopyIsCutAtTheBufferAndTerminated) {
  // "ab", a surrogate pair (U+1F514), "c": five units.
  const WideString words = {WCHAR{'a'}, WCHAR{'b'}, WCHAR{0xD83D}, WCHAR{0xDD14}, WCHAR{'c'}};
  standin::SetShowRefusal(kRefused, words);
  ASSERT_EQ(ShowRich(), kRefused);

  struct Case {
    uint32_t capacity;
    HRESULT result;
    WideString copied;
  } const cases[] = {
      {1, kBufferTooSmall, WideString()},
      {2, kBufferTooSmall, words.substr(0, 1)},
      {3, kBufferTooSmall, words.substr(0, 2)},
      {4, kBufferTooSmall, words.substr(0, 2)}, // not half of the pair
      {5, kBufferTooSmall, words.substr(0, 4)},
      {6, S_OK, words},
      {64, S_OK, words},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.capacity);
    WCHAR buffer[65];
    std::fill(std::begin(buffer), std::end(buffer), WCHAR{'#'});
    uint32_t length = 0;
    EXPECT_EQ(GetLastToastErrorText(buffer, each.capacity, &length), each.result);
    EXPECT_EQ(length, words.size());
    EXPECT_EQ(WideString(buffer), each.copied);
    EXPECT_EQ(buffer[each.capacity], WCHAR{'#'}) << "written past the capacity";
  }

  // Null arguments: the length may be left out; a buffer may not, unless
  // its capacity is 0.
  WCHAR buffer[8] = {};
  EXPECT_EQ(GetLastToastErrorText(buffer, 8, nullptr), S_OK);
  EXPECT_EQ(WideString(buffer), words);
  uint32_t length = 77;
  EXPECT_EQ(GetLastToastErrorText(nullptr, 8, &length), E_INVALIDARG);
  EXPECT_EQ(length, 77u);
  EXPECT_EQ(GetLastToastErrorText(nullptr, 0, nullptr), kBufferTooSmall);
  EXPECT_EQ(LastErrorText(), words);
}

// Error objects as other callers leave them: a plain IErrorInfo, and one
// whose restricted description differs from its plain one.
template <class Faces> class WordsObject : public Faces {
public:
  explicit WordsObject(WideString description) : description_(std::move(description)) {}

  HRESULT STDMETHODCALLTYPE GetGUID(GUID* guid) noexcept override {
    *guid = GUID{};
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSource(BSTR* source) noexcept override { return Copy(WideString(), source); }
  HRESULT STDMETHODCALLTYPE GetDescription(BSTR* description) noexcept override {
    return Copy(description_, description);
  }
  HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* helpFile) noexcept override {
    return Copy(WideString(), helpFile);
  }
  HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* helpContext) noexcept override {
    *helpContext = 0;
    return S_OK;
  }

protected:
  static HRESULT Copy(const WideString& text, BSTR* out) noexcept {
    *out = text.empty() ? nullptr : SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return S_OK;
  }
  const WideString description_;
};

using PlainWords = WordsObject<standin::ComObject<IErrorInfo>>;

class RestrictedWords final : public WordsObject<standin::ComObject<IErrorInfo, IRestrictedErrorInfo>> {
public:
  RestrictedWords(HRESULT error, WideString description, WideString restricted)
      : WordsObject(std::move(description)), error_(error), restricted_(std::move(restricted)) {}

  HRESULT STDMETHODCALLTYPE GetErrorDetails(BSTR* description, HRESULT* error, BSTR* restrictedDescription,
                                            BSTR* capabilitySid) noexcept override {
    *error = error_;
    *capabilitySid = nullptr;
    Copy(description_, description);
    return Copy(restricted_, restrictedDescription);
  }
  HRESULT STDMETHODCALLTYPE GetReference(BSTR* reference) noexcept override {
    return Copy(WideString(), reference);
  }

private:
  const HRESULT error_;
  const WideString restricted_;
};

TEST(PlatformErrorTextTest, TheOriginatingCallsWordsComeFirstAndOnlyForItsCode) {
  const WideString system = WIDE("the system's text for the code");
  const WideString own = WIDE("the call's own words");
  struct Case {
    const char* what;
    IErrorInfo* left;
    WideString taken;
  } const cases[] = {
      {"none", nullptr, WideString()},
      {"plain", standin::MakeObject<PlainWords>(system), system},
      {"restricted", standin::MakeObject<RestrictedWords>(kRefused, system, own), own},
      {"restricted without words of its own",
       standin::MakeObject<RestrictedWords>(kRefused, system, WideString()), system},
      {"restricted, another code's", standin::MakeObject<RestrictedWords>(E_FAIL, system, own), WideString()},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    const auto left = InterfaceRef<IErrorInfo>::TakeOver(each.left);
    ASSERT_EQ(SetErrorInfo(0, left.Get()), S_OK);
    EXPECT_EQ(TakePlatformErrorText(kRefused), each.taken);
    IErrorInfo* still = nullptr;
    EXPECT_EQ(GetErrorInfo(0, &still), S_FALSE) << "the object was taken";
  }
}

} // namespace
