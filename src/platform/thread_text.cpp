#include "platform/thread_text.h"

#include <new>

std::basic_string_view<WCHAR> ThreadText::Get() const noexcept {
  const Record* record = Own();
  return record == nullptr ? std::basic_string_view<WCHAR>() : std::basic_string_view<WCHAR>(record->text);
}

void ThreadText::Set(const WideString& text) noexcept {
  Record* record = text.empty() ? Own() : OwnOrMade();
  if (record != nullptr) {
    try {
      record->text = text;
    } catch (const std::bad_alloc&) {
      record->text.clear();
    }
  }
}

void ThreadText::Clear() noexcept {
  if (Record* record = Own()) {
    record->text.clear();
  }
}
