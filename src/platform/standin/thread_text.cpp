#include "platform/thread_text.h"

#include <new>

void ThreadText::Forget(void* record) noexcept {
  auto* own = static_cast<Record*>(record);
  ThreadText& owner = *own->owner;
  {
    const std::lock_guard<std::mutex> hold(owner.state_.mutex);
    (own->previous != nullptr ? own->previous->next : owner.state_.first) = own->next;
    if (own->next != nullptr) {
      own->next->previous = own->previous;
    }
  }
  delete own;
}

ThreadText::ThreadText() noexcept { state_.valid = pthread_key_create(&state_.key, Forget) == 0; }

ThreadText::~ThreadText() {
  if (!state_.valid) {
    return;
  }
  pthread_key_delete(state_.key);
  // No thread's end reaches Forget any more: the records of the threads
  // still running go here.
  const std::lock_guard<std::mutex> hold(state_.mutex);
  while (Record* record = state_.first) {
    state_.first = record->next;
    delete record;
  }
}

ThreadText::Record* ThreadText::Own() const noexcept {
  return state_.valid ? static_cast<Record*>(pthread_getspecific(state_.key)) : nullptr;
}

ThreadText::Record* ThreadText::OwnOrMade() noexcept {
  Record* record = Own();
  if (record != nullptr || !state_.valid) {
    return record;
  }
  record = new (std::nothrow) Record;
  if (record == nullptr) {
    return nullptr;
  }
  record->owner = this;
  if (pthread_setspecific(state_.key, record) != 0) {
    delete record;
    return nullptr;
  }
  const std::lock_guard<std::mutex> hold(state_.mutex);
  record->next = state_.first;
  if (state_.first != nullptr) {
    state_.first->previous = record;
  }
  state_.first = record;
  return record;
}
