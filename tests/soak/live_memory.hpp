#pragma once

#include <cstddef>

namespace memora::testing {

// Heap bytes allocated through operator new and not yet freed, counted by the soak executable's
// own operator new and delete; and the highest value since the last reset_peak.
std::size_t live_heap_bytes();
std::size_t peak_heap_bytes();
void reset_peak_heap_bytes();

}  // namespace memora::testing
