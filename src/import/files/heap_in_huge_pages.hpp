#pragma once

namespace memora::import {

// Sets the C library's allocator up for an import: the buffers of a file's bytes, its rows, its
// cards and its DATA files' text come from the heap, whose first 62 MiB are kept in huge pages
// where the system has them, and the heap is never given back before the end. Page faults of
// fresh memory, one per 4 KiB and each costing about as much as encoding the characters that
// fill the page, were a fifth of an import's time. Call once at the start, before any large
// allocation.
void keep_heap_in_huge_pages();

}  // namespace memora::import
