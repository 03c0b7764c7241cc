#pragma once

namespace memora::cards {

// A blank, a tab or an ideographic space: what parts words and pads the lines of a source.
inline bool is_blank(char32_t code) {
  return code == U' ' || code == U'\t' || code == U'\u3000';
}

// A to Z as a to z, every other character as it is.
inline char32_t ascii_lower(char32_t code) {
  return code >= U'A' && code <= U'Z' ? code - U'A' + U'a' : code;
}

}  // namespace memora::cards
