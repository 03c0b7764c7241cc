/*
 * Replaces the global allocation operators with ones over malloc and free that keep two atomic
 * totals, the bytes now held and their highest value, which the functions at the end read and
 * reset.
 */
#include "soak/live_memory.hpp"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};

void* allocate(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (!block) throw std::bad_alloc();
  // Counts the block's usable size, not the size asked for, because release() can find that again
  // from the pointer alone.
  std::size_t live = g_live += malloc_usable_size(block);
  std::size_t peak = g_peak.load();
  // A failed exchange reloads peak, so the loop also ends once another thread has stored a higher
  // one.
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
  return block;
}

void release(void* block) noexcept {
  if (!block) return;
  g_live -= malloc_usable_size(block);
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void operator delete(void* block) noexcept {
  release(block);
}
void operator delete[](void* block) noexcept {
  release(block);
}
void operator delete(void* block, std::size_t) noexcept {
  release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  release(block);
}

namespace memora::testing {

std::size_t live_heap_bytes() {
  return g_live.load();
}
std::size_t peak_heap_bytes() {
  return g_peak.load();
}
void reset_peak_heap_bytes() {
  g_peak = g_live.load();
}

}  // namespace memora::testing
