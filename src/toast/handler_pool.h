// HandlerPool: the storage of the first interface's event handlers, one per
// recorded toast. The heap gives a 32-byte object 40 usable bytes of a
// 48-byte chunk; here it takes its 32, carved from blocks of many. A freed
// slot serves the next handler, and when the last handler goes, every block
// goes back to the heap, so that a host that has shown many toasts once
// keeps none of their storage after them.
#pragma once

#include <cstddef>
#include <mutex>

class HandlerPool {
public:
  static constexpr std::size_t kSlotSize = 32;

  HandlerPool() noexcept = default;
  HandlerPool(const HandlerPool&) = delete;
  HandlerPool& operator=(const HandlerPool&) = delete;
  HandlerPool(HandlerPool&&) = delete;
  HandlerPool& operator=(HandlerPool&&) = delete;
  ~HandlerPool() = default;

  // kSlotSize bytes aligned for a pointer; raises std::bad_alloc.
  void* Allocate();
  // `slot` came from Allocate; on any thread.
  void Free(void* slot) noexcept;

  // Blocks held, for the tests.
  std::size_t Blocks() const noexcept;

private:
  union Slot {
    Slot* next;
    unsigned char bytes[kSlotSize];
  };
  // A little under a page with its link.
  static constexpr std::size_t kSlotsPerBlock = 127;
  struct Block {
    Block* previous;
    Slot slots[kSlotsPerBlock];
  };

  mutable std::mutex mutex_;
  Block* newest_ = nullptr;
  std::size_t blocks_ = 0;
  // Slots freed and not yet handed out again.
  Slot* free_ = nullptr;
  // Slots of the newest block never handed out.
  std::size_t untouched_ = 0;
  std::size_t live_ = 0;
};

// The module's pool, never destroyed: the platform may release a handler
// after the module's other objects are gone.
HandlerPool& TheHandlerPool() noexcept;
