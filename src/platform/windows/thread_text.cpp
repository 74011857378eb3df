#include "platform/thread_text.h"

#include <new>

// The platform calls it for a thread's record when the thread ends, and for
// every record left when the slot is freed.
void WINAPI ThreadText::Forget(void* record) noexcept { delete static_cast<Record*>(record); }

ThreadText::ThreadText() noexcept { state_.slot = FlsAlloc(Forget); }

ThreadText::~ThreadText() {
  if (state_.slot != FLS_OUT_OF_INDEXES) {
    FlsFree(state_.slot);
  }
}

ThreadText::Record* ThreadText::Own() const noexcept {
  return state_.slot == FLS_OUT_OF_INDEXES ? nullptr : static_cast<Record*>(FlsGetValue(state_.slot));
}

ThreadText::Record* ThreadText::OwnOrMade() noexcept {
  Record* record = Own();
  if (record != nullptr || state_.slot == FLS_OUT_OF_INDEXES) {
    return record;
  }
  record = new (std::nothrow) Record;
  if (record != nullptr && FlsSetValue(state_.slot, record) == FALSE) {
    delete record;
    record = nullptr;
  }
  return record;
}
