#include "toast/handler_pool.h"

#include "platform/memory_poison.h"

#include <new>
#include <utility>

namespace {
// A free slot is poisoned, so that a handler used after its end is still
// found, as on the heap.
void Poison(void* slot) noexcept { PoisonMemory(slot, HandlerPool::kSlotSize); }
void Unpoison(void* slot) noexcept { UnpoisonMemory(slot, HandlerPool::kSlotSize); }
} // namespace

void* HandlerPool::Allocate() {
  const std::lock_guard<std::mutex> hold(mutex_);
  if (free_ != nullptr) {
    Slot* slot = free_;
    Unpoison(slot);
    free_ = slot->next;
    ++live_;
    return slot;
  }
  if (untouched_ == 0) {
    auto* block = static_cast<Block*>(::operator new(sizeof(Block)));
    block->previous = newest_;
    newest_ = block;
    ++blocks_;
    untouched_ = kSlotsPerBlock;
  }
  ++live_;
  return &newest_->slots[kSlotsPerBlock - untouched_--];
}

void HandlerPool::Free(void* slot) noexcept {
  Block* released = nullptr;
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    auto* freed = static_cast<Slot*>(slot);
    freed->next = free_;
    free_ = freed;
    Poison(freed);
    if (--live_ == 0) {
      released = newest_;
      newest_ = nullptr;
      blocks_ = 0;
      free_ = nullptr;
      untouched_ = 0;
    }
  }
  while (released != nullptr) {
    Block* block = std::exchange(released, released->previous);
    for (Slot& each : block->slots) {
      Unpoison(&each);
    }
    ::operator delete(block);
  }
}

std::size_t HandlerPool::Blocks() const noexcept {
  const std::lock_guard<std::mutex> hold(mutex_);
  return blocks_;
}

HandlerPool& TheHandlerPool() noexcept {
  alignas(HandlerPool) static unsigned char storage[sizeof(HandlerPool)];
  static auto* const pool = new (storage) HandlerPool();
  return *pool;
}
