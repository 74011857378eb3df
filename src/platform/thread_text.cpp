#include "platform/thread_text.h"

#include <new>

#if defined(_WIN32)

struct ThreadText::Record {
  WideString text;
};

// The platform calls it for a thread's record when the thread ends, and for
// every record left when the slot is freed.
void WINAPI ThreadText::Forget(void* record) noexcept { delete static_cast<Record*>(record); }

ThreadText::ThreadText() noexcept : slot_(FlsAlloc(Forget)) {}

ThreadText::~ThreadText() {
  if (slot_ != FLS_OUT_OF_INDEXES) {
    FlsFree(slot_);
  }
}

ThreadText::Record* ThreadText::Own() const noexcept {
  return slot_ == FLS_OUT_OF_INDEXES ? nullptr : static_cast<Record*>(FlsGetValue(slot_));
}

ThreadText::Record* ThreadText::OwnOrMade() noexcept {
  Record* record = Own();
  if (record != nullptr || slot_ == FLS_OUT_OF_INDEXES) {
    return record;
  }
  record = new (std::nothrow) Record;
  if (record != nullptr && FlsSetValue(slot_, record) == FALSE) {
    delete record;
    record = nullptr;
  }
  return record;
}

#else

struct ThreadText::Record {
  WideString text;
  ThreadText* owner = nullptr;
  Record* previous = nullptr;
  Record* next = nullptr;
};

void ThreadText::Forget(void* record) noexcept {
  auto* own = static_cast<Record*>(record);
  ThreadText& owner = *own->owner;
  {
    const std::lock_guard<std::mutex> hold(owner.mutex_);
    (own->previous != nullptr ? own->previous->next : owner.first_) = own->next;
    if (own->next != nullptr) {
      own->next->previous = own->previous;
    }
  }
  delete own;
}

ThreadText::ThreadText() noexcept : valid_(pthread_key_create(&key_, Forget) == 0) {}

ThreadText::~ThreadText() {
  if (!valid_) {
    return;
  }
  pthread_key_delete(key_);
  // No thread's end reaches Forget any more: the records of the threads
  // still running go here.
  const std::lock_guard<std::mutex> hold(mutex_);
  while (Record* record = first_) {
    first_ = record->next;
    delete record;
  }
}

ThreadText::Record* ThreadText::Own() const noexcept {
  return valid_ ? static_cast<Record*>(pthread_getspecific(key_)) : nullptr;
}

ThreadText::Record* ThreadText::OwnOrMade() noexcept {
  Record* record = Own();
  if (record != nullptr || !valid_) {
    return record;
  }
  record = new (std::nothrow) Record;
  if (record == nullptr) {
    return nullptr;
  }
  record->owner = this;
  if (pthread_setspecific(key_, record) != 0) {
    delete record;
    return nullptr;
  }
  const std::lock_guard<std::mutex> hold(mutex_);
  record->next = first_;
  if (first_ != nullptr) {
    first_->previous = record;
  }
  first_ = record;
  return record;
}

#endif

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
