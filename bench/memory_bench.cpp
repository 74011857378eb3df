// Bytes per recorded toast beyond the platform's objects: the live bytes
// (each block's usable size, as the allocator counts it, not the size
// asked for) that n toasts shown through the module hold, less those of the same n
// toasts shown by the bare platform sequence, over n. Every allocation of
// the process goes through a counting operator new of this program.
//   brevanote_memory_bench [--ratios_out=FILE]
#include "bench/bench_rig.h"
#include "bench/ratio_reporter.h"
#include "brevanote.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<long long> liveBytes{0};

// Counted as the allocator counts a block, by its usable size: a request of
// 32 bytes takes 40 of glibc's heap, and that is what a toast costs a host.
void* Allocate(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  liveBytes.fetch_add(static_cast<long long>(malloc_usable_size(block)), std::memory_order_relaxed);
  return block;
}

void Free(void* block) noexcept {
  if (block == nullptr) {
    return;
  }
  liveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(block)), std::memory_order_relaxed);
  std::free(block);
}

} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* pointer) noexcept { Free(pointer); }
void operator delete[](void* pointer) noexcept { Free(pointer); }
void operator delete(void* pointer, std::size_t /*size*/) noexcept { Free(pointer); }
void operator delete[](void* pointer, std::size_t /*size*/) noexcept { Free(pointer); }

namespace {

constexpr WCHAR kTitle[] = WIDE("Tea");
constexpr WCHAR kBody[] = WIDE("is ready, in the kitchen");

bench::QuietHost host;

// Live bytes held by n toasts shown by one side.
template <class ShowOne> long long BytesHeldBy(std::size_t n, ShowOne show) {
  const long long before = liveBytes.load();
  std::vector<bench::Toast> kept;
  kept.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    kept.push_back(show());
  }
  // The host's own list of the toasts is neither side's.
  const auto held = liveBytes.load() - before - static_cast<long long>(n * sizeof(bench::Toast));
  return held;
}

} // namespace

int main(int argc, char** argv) {
  const std::string ratiosPath = bench::TakeRatiosPath(argc, argv);
  bench::PreparePlatform();
  if (InitializeToasts(&host, u"Brevanote Bench") < 0) {
    std::fprintf(stderr, "brevanote_memory_bench: InitializeToasts failed\n");
    return 1;
  }
  std::vector<bench::Ratio> ratios;
  std::printf("%10s %16s %16s %12s\n", "toasts", "module bytes", "bare bytes", "per toast");
  for (const std::size_t n : {100u, 1000u, 10000u, 100000u, 1000000u}) {
    const long long bare = BytesHeldBy(n, [] { return bench::BareShow(kTitle, kBody, nullptr, 0); });
    const long long module = BytesHeldBy(n, [] {
      ToastId id = 0;
      ShowToast(kTitle, kBody, nullptr, 0, &id);
      return bench::LastShown();
    });
    UnInitializeToasts();
    InitializeToasts(&host, u"Brevanote Bench");
    const double perToast = static_cast<double>(module - bare) / static_cast<double>(n);
    std::printf("%10zu %16lld %16lld %12.1f\n", n, module, bare, perToast);
    ratios.push_back(
        {"bytes per recorded toast beyond the platform's, n=" + std::to_string(n), perToast, 48, true});
  }
  UnInitializeToasts();
  bench::EndPlatform();
  return bench::ReportRatios(ratios, ratiosPath) ? 0 : 2;
}
