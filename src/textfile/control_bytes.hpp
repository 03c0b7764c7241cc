#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace memora {

#if defined(__SSE2__)
// 0xFF for each of the 16 bytes from bytes on that is below 0x20, 0 for the others: a byte is at
// most 0x1F when taking 0x1F from it, stopping at 0, leaves 0.
inline __m128i control_bytes_of_16(const char* bytes) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  return _mm_cmpeq_epi8(_mm_subs_epu8(block, _mm_set1_epi8(0x1F)), _mm_setzero_si128());
}
#endif

// The offset of the first byte below 0x20 in bytes, or their size when there is none: 32 bytes
// at a time where the processor has SSE2 (every x86-64 has). Lines are told apart by such bytes
// (CR, LF, NUL end them; the others take no column in a work file), so every DATA line is scanned
// with it once.
inline std::size_t first_control_byte(const char* bytes, std::size_t size) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const auto controls = [bytes](std::size_t at) { return control_bytes_of_16(bytes + at); };
  for (; i + 32 <= size; i += 32) {
    const __m128i low = controls(i);
    const __m128i high = controls(i + 16);
    if (_mm_movemask_epi8(_mm_or_si128(low, high)) == 0) continue;
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(low)) |
                       static_cast<unsigned>(_mm_movemask_epi8(high)) << 16;
    return i + static_cast<std::size_t>(__builtin_ctz(found));
  }
  if (i + 16 <= size) {
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(controls(i)));
    if (found != 0) return i + static_cast<std::size_t>(__builtin_ctz(found));
    i += 16;
  }
  // Fewer than 16 bytes are left: the 16 that end the bytes are looked at in one step; those in
  // front of i hold no control byte, so the first found lies at i or after.
  if (i < size && size >= 16) {
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(controls(size - 16)));
    return found != 0 ? size - 16 + static_cast<std::size_t>(__builtin_ctz(found)) : size;
  }
#endif
  for (; i < size; ++i) {
    if (static_cast<unsigned char>(bytes[i]) < 0x20) return i;
  }
  return size;
}

// One bit for each of the 64 bytes from bytes on, set for a byte below 0x20: bit i for bytes[i].
inline std::uint64_t control_byte_bits(const char* bytes) {
#if defined(__SSE2__)
  std::uint64_t bits = 0;
  for (int part = 0; part < 4; ++part) {
    const __m128i controls = control_bytes_of_16(bytes + 16 * part);
    bits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(controls)))
            << (16 * part);
  }
  return bits;
#else
  std::uint64_t bits = 0;
  for (int i = 0; i < 64; ++i) {
    if (static_cast<unsigned char>(bytes[i]) < 0x20) bits |= std::uint64_t{1} << i;
  }
  return bits;
#endif
}

inline bool holds_control_byte(std::string_view text) {
  return first_control_byte(text.data(), text.size()) != text.size();
}

}  // namespace memora
