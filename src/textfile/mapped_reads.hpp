#pragma once

#include <string_view>
#include <type_traits>

namespace memora {

// Reading a mapped file's bytes while another program may cut the file short. The pages past the
// file's new end are gone from the mapping, and reading them raises SIGBUS, which would end the
// program. Here such a fault inside mapped ends the reading instead: read_mapped_bytes(mapped,
// read) runs read() and is false when it touched a byte of mapped that the file no longer holds;
// any other fault still ends the program as it would have. read() must hold no object that needs
// its destructor run (the reading is left without unwinding), and keep no view of mapped beyond
// itself: the bytes a caller keeps are copied, since only the reading is guarded. An exception
// from read() goes through as it is. Threads may read at once, each under a guard of its own.
bool read_mapped_bytes_raw(std::string_view mapped, void (*read)(void*), void* context);

template <typename Read>
bool read_mapped_bytes(std::string_view mapped, Read&& read) {
  return read_mapped_bytes_raw(
      mapped, [](void* context) { (*static_cast<std::remove_reference_t<Read>*>(context))(); },
      &read);
}

}  // namespace memora
