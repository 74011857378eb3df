// Marks memory that the module keeps for reuse as not to be touched, for
// AddressSanitizer, so that a use after its end is still found as it would
// be on the heap; nothing in other builds.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define BREVANOTE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BREVANOTE_ASAN 1
#endif
#endif
#if defined(BREVANOTE_ASAN)
#include <sanitizer/asan_interface.h>
#endif

inline void PoisonMemory([[maybe_unused]] void* start, [[maybe_unused]] std::size_t size) noexcept {
#if defined(BREVANOTE_ASAN)
  ASAN_POISON_MEMORY_REGION(start, size);
#endif
}

inline void UnpoisonMemory([[maybe_unused]] void* start, [[maybe_unused]] std::size_t size) noexcept {
#if defined(BREVANOTE_ASAN)
  ASAN_UNPOISON_MEMORY_REGION(start, size);
#endif
}
