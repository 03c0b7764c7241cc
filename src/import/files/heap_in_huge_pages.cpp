#include "import/files/heap_in_huge_pages.hpp"

#include <malloc.h>
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace memora::import {

namespace {

constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
constexpr std::size_t kHeapBytes = std::size_t{64} << 20;

}  // namespace

void keep_heap_in_huge_pages() {
  // Blocks of up to 64 MiB come from the heap rather than a mapping each (a mapping is given back
  // when freed, and the next block of that size faults its pages in again), and the heap is not
  // trimmed, so that what one stage frees the next uses.
  ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapBytes));
  ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(4 * kHeapBytes));
  // The heap grown by 62 MiB at once (below that threshold, or the block would be a mapping of
  // its own), none of it touched: a page is given only where it is first written, and in the huge
  // pages asked for below one fault gives 2 MiB.
  constexpr std::size_t kGrownBytes = kHeapBytes - kHugePageBytes;
  void* grown = std::malloc(kGrownBytes);
  if (grown == nullptr) return;
  const auto start = reinterpret_cast<std::uintptr_t>(grown);
  const std::uintptr_t first = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  const std::uintptr_t end = (start + kGrownBytes) & ~(kHugePageBytes - 1);
  std::free(grown);
  // The heap before the first 2 MiB boundary cannot be a huge page: a block that is never used
  // nor freed takes it, so that the buffers come from the huge pages after it. Untouched, it
  // takes no memory. (Kept in a volatile: the compiler drops an allocation whose block is unused.)
  constexpr std::size_t kBlockHeader = 2 * sizeof(std::size_t);
  [[maybe_unused]] static void* volatile head = nullptr;
  if (first - start > kBlockHeader) head = std::malloc(first - start - kBlockHeader);
#if defined(MADV_HUGEPAGE)
  // Only a hint: where the system has no huge pages the heap is made of ordinary ones.
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#endif
}

}  // namespace memora::import
