#include "api/error_text.h"

#include "platform/platform_error_text.h"
#include "platform/thread_text.h"

#include <cstring>
#include <new>

namespace {

// Made at load, gone at unload with every thread's text.
ThreadText threadTexts;

bool IsHighSurrogate(WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; }

// Before the system's message for the code, which stands in for the
// platform's words when it gave none, so that a host tells the two apart.
constexpr WCHAR kSystemTextMark[] = WIDE("system: ");

WideString FailureText(BrevanoteHRESULT result) {
  WideString text = TakePlatformErrorText(result);
  if (text.empty()) {
    const WideString system = SystemErrorText(result);
    if (!system.empty()) {
      text = kSystemTextMark + system;
    }
  }
  return text;
}

} // namespace

ExportCall::ExportCall() noexcept {
  threadTexts.Clear();
  ForgetPlatformErrorText();
}

// What the call left in the platform's error object goes with it, so that
// the host's own next COM failure does not find it.
ExportCall::~ExportCall() { ForgetPlatformErrorText(); }

BrevanoteHRESULT ExportCall::Result(BrevanoteHRESULT result) noexcept {
  if (result < 0) {
    try {
      threadTexts.Set(FailureText(result));
    } catch (const std::bad_alloc&) {
      // The code alone, without the words.
    }
  }
  return result;
}

BrevanoteHRESULT CopyLastErrorText(BrevanoteChar* buffer, uint32_t capacity, uint32_t* length) noexcept {
  if (buffer == nullptr && capacity != 0) {
    return E_INVALIDARG;
  }
  const std::basic_string_view<WCHAR> text = threadTexts.Get();
  const auto whole = static_cast<uint32_t>(text.size());
  if (length != nullptr) {
    *length = whole;
  }
  if (capacity == 0) {
    return whole == 0 ? S_OK : HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
  }
  uint32_t copied = whole < capacity ? whole : capacity - 1;
  // A pair is copied whole or not at all.
  if (copied < whole && copied > 0 && IsHighSurrogate(text[copied - 1])) {
    --copied;
  }
  static_assert(sizeof(BrevanoteChar) == sizeof(WCHAR), "the host's characters are the platform's");
  if (copied > 0) {
    std::memcpy(buffer, text.data(), copied * sizeof(WCHAR));
  }
  buffer[copied] = 0;
  return copied == whole ? S_OK : HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
}
