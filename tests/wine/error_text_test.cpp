// GetLastToastErrorText through the real DLL: the platform's words for a
// failing call come from the thread's error object (here the stand-in
// service's, as the platform's own would), only for that call and only on
// its thread, else the system's message for the code; the copy is cut to
// the buffer; null arguments.
#include "host.h"
#include "service/service_control.h"

#include <oleauto.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <thread>

namespace {

constexpr HRESULT kRefused = BREVANOTE_ERROR_REQUEST_REFUSED;
constexpr HRESULT kBufferTooSmall = BREVANOTE_ERROR_INSUFFICIENT_BUFFER;

// The header's codes carry the system's names: each is the code of the
// name after its prefix in the system's own header (brevanote-toast prints
// those names). MinGW lacks ERROR_REPARSE_POINT_ENCOUNTERED (4395).
static_assert(BREVANOTE_E_INVALIDARG == E_INVALIDARG && BREVANOTE_E_FAIL == E_FAIL);
static_assert(BREVANOTE_ERROR_FILE_NOT_FOUND == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
static_assert(BREVANOTE_ERROR_INSUFFICIENT_BUFFER == HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
static_assert(BREVANOTE_ERROR_REPARSE_POINT_ENCOUNTERED == HRESULT_FROM_WIN32(4395));
static_assert(BREVANOTE_ERROR_SERVICE_NOT_ACTIVE == HRESULT_FROM_WIN32(ERROR_SERVICE_NOT_ACTIVE));
static_assert(BREVANOTE_ERROR_TIMEOUT == HRESULT_FROM_WIN32(ERROR_TIMEOUT));
static_assert(BREVANOTE_ERROR_REQUEST_REFUSED == HRESULT_FROM_WIN32(ERROR_REQUEST_REFUSED));

// FormatMessageW's text for the code without its line break, after the
// module's mark; where the system has none (Wine lacks many), the module's
// own words `known` after the same mark.
std::wstring SystemWords(HRESULT code, const std::wstring& known) {
  wchar_t text[1024];
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      static_cast<DWORD>(code), 0, text, 1024, nullptr);
  std::wstring message(text, length);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) {
    message.pop_back();
  }
  return L"system: " + (message.empty() ? known : message);
}

class ErrorTextTest : public HostTest {
protected:
  void SetUp() override {
    HostTest::SetUp();
    EnsureSettingsRoot();
    Initialize();
  }

  HRESULT ShowRich() const {
    BrevanoteToast toast{};
    toast.size = sizeof(toast);
    toast.title = L"T";
    toast.body = L"B";
    ToastId id = 0;
    return Module().ShowToastWithContent(&toast, &id);
  }

  std::wstring LastErrorText() const {
    wchar_t buffer[256] = {};
    uint32_t length = 0xFFFFFFFFu;
    EXPECT_EQ(Module().GetLastToastErrorText(buffer, 256, &length), S_OK);
    EXPECT_EQ(std::wstring(buffer).size(), length);
    return buffer;
  }
};

TEST_F(ErrorTextTest, TheWordsOfTheLastFailingCallOnThisThreadOnly) {
  EXPECT_EQ(LastErrorText(), L"");
  StandinRefuseShows(static_cast<long>(kRefused), L"the service is full");
  EXPECT_EQ(ShowRich(), kRefused);
  EXPECT_EQ(LastErrorText(), L"the service is full");
  std::wstring elsewhere = L"unread";
  std::thread([&] {
    wchar_t buffer[8] = {L'#'};
    uint32_t length = 9;
    EXPECT_EQ(Module().GetLastToastErrorText(buffer, 8, &length), S_OK);
    elsewhere = buffer;
    EXPECT_EQ(length, 0u);
  }).join();
  EXPECT_EQ(elsewhere, L"");
  // The thread's error object is empty again for the host's own use.
  IErrorInfo* left = nullptr;
  EXPECT_EQ(GetErrorInfo(0, &left), S_FALSE);
  EXPECT_EQ(left, nullptr);

  ToastId id = 0;
  EXPECT_EQ(Module().ShowToast(L"T", L"B", nullptr, 0, &id), kRefused);
  EXPECT_EQ(LastErrorText(), L"the service is full");
  StandinRefuseShows(0, nullptr);
  EXPECT_EQ(Module().RemoveAllToasts(), S_OK);
  EXPECT_EQ(LastErrorText(), L"");

  // The host's own error object from before a failing call without words
  // is not taken for the call's.
  ICreateErrorInfo* create = nullptr;
  ASSERT_EQ(CreateErrorInfo(&create), S_OK);
  create->SetDescription(const_cast<LPOLESTR>(L"the host's own"));
  IErrorInfo* own = nullptr;
  ASSERT_EQ(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&own)), S_OK);
  create->Release();
  ASSERT_EQ(SetErrorInfo(0, own), S_OK);
  own->Release();
  StandinRefuseShows(static_cast<long>(kRefused), nullptr);
  EXPECT_EQ(ShowRich(), kRefused);
  EXPECT_EQ(LastErrorText(), SystemWords(kRefused, L"The request was refused."));
}

TEST_F(ErrorTextTest, WithoutTheirWordsTheSystemsMessageForTheCode) {
  const std::wstring denied = SystemWords(E_ACCESSDENIED, L"Access is denied.");
  StandinRefuseShows(static_cast<long>(E_ACCESSDENIED), nullptr);
  EXPECT_EQ(ShowRich(), E_ACCESSDENIED);
  EXPECT_EQ(LastErrorText(), denied);
  // The module's own refusal of an argument too.
  ToastId id = 0;
  EXPECT_EQ(Module().ShowToastWithContent(nullptr, &id), E_INVALIDARG);
  EXPECT_EQ(LastErrorText(), SystemWords(E_INVALIDARG, L"The parameter is incorrect."));
  // Plain Wine's answer to the runtime's activation: no words from the
  // platform, and none from the system for this code.
  StandinRefuseShows(static_cast<long>(REGDB_E_CLASSNOTREG), nullptr);
  EXPECT_EQ(ShowRich(), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(LastErrorText(), SystemWords(REGDB_E_CLASSNOTREG, L"Class not registered."));
}

TEST_F(ErrorTextTest, TheCopyIsCutToTheBufferAndNullArgumentsAreChecked) {
  // "ab", U+1F514 as a surrogate pair, "c".
  const std::wstring words = L"ab\xD83D\xDD14"
                             L"c";
  StandinRefuseShows(static_cast<long>(kRefused), words.c_str());
  ASSERT_EQ(ShowRich(), kRefused);
  struct Case {
    uint32_t capacity;
    HRESULT result;
    std::wstring copied;
  } const cases[] = {
      {1, kBufferTooSmall, L""},
      {2, kBufferTooSmall, L"a"},
      {4, kBufferTooSmall, L"ab"}, // never half of the pair
      {5, kBufferTooSmall, words.substr(0, 4)},
      {6, S_OK, words},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.capacity);
    wchar_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    uint32_t length = 0;
    EXPECT_EQ(Module().GetLastToastErrorText(buffer, each.capacity, &length), each.result);
    EXPECT_EQ(length, words.size());
    EXPECT_EQ(std::wstring(buffer), each.copied);
    EXPECT_EQ(buffer[each.capacity], L'#');
  }
  uint32_t length = 0;
  EXPECT_EQ(Module().GetLastToastErrorText(nullptr, 0, &length), kBufferTooSmall);
  EXPECT_EQ(length, words.size());
  length = 77;
  EXPECT_EQ(Module().GetLastToastErrorText(nullptr, 4, &length), E_INVALIDARG);
  EXPECT_EQ(length, 77u);
  wchar_t buffer[8] = {};
  EXPECT_EQ(Module().GetLastToastErrorText(buffer, 8, nullptr), S_OK);
  EXPECT_EQ(std::wstring(buffer), words);
}

} // namespace
