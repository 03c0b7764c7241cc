#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace memora {

// The one UTF-8 decoder of the program and its tools: what a lead byte announces, and the
// well-formed character a text starts with.

// The bytes of the sequence that byte starts: 1 for ASCII, 2 for 0xC2-0xDF, 3 for 0xE0-0xEF, 4
// for 0xF0-0xF4; 0 for a byte that starts none (a continuation byte, 0xC0, 0xC1, 0xF5-0xFF).
inline std::size_t utf8_sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC2) return 0;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF5) return 4;
  return 0;
}

inline bool is_utf8_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

struct Utf8Character {
  std::size_t length = 0;  // its bytes, 1 to 4
  char32_t code_point = 0;
};

// The character text starts with, when its first bytes are well-formed UTF-8: a lead byte, all
// the continuation bytes it announces, no overlong form, no surrogate (U+D800 to U+DFFF), nothing
// beyond U+10FFFF. Nothing for an empty text or any other start.
std::optional<Utf8Character> decode_utf8_character(std::string_view text);

// The code point a text known to be UTF-8 (such as a converter's output) starts with; U+FFFD
// when it starts with no well-formed character after all.
inline char32_t first_code_point(std::string_view utf8) {
  std::optional<Utf8Character> character = decode_utf8_character(utf8);
  return character ? character->code_point : char32_t{0xFFFD};
}

}  // namespace memora
