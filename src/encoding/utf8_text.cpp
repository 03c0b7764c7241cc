/*
 * Decides whether lines held whole in memory were saved as UTF-8: first_utf8_line() passes each
 * line beyond ASCII to looks_like_utf8() and gives up at the first that fails.
 */
#include "encoding/utf8_text.hpp"

#include <algorithm>

namespace memora {

namespace {

bool is_ascii(std::string_view line) {
  return std::all_of(line.begin(), line.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool is_utf8_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// Length of the UTF-8 sequence that byte starts, 0 for a byte that starts none.
std::size_t utf8_sequence_length(unsigned char byte) {
  if (byte < 0x80) return 1;
  if (byte >= 0xC2 && byte <= 0xDF) return 2;
  if (byte >= 0xE0 && byte <= 0xEF) return 3;
  if (byte >= 0xF0 && byte <= 0xF4) return 4;
  return 0;
}

}  // namespace

bool looks_like_utf8(std::string_view line) {
  bool multi_byte = false;
  std::size_t i = 0;
  while (i < line.size()) {
    std::size_t length = utf8_sequence_length(static_cast<unsigned char>(line[i]));
    // Checked before the loop below, which reads up to line[i + length - 1].
    if (length == 0 || i + length > line.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if (!is_utf8_continuation(static_cast<unsigned char>(line[i + k]))) return false;
    }
    multi_byte = multi_byte || length > 1;
    i += length;
  }
  return multi_byte;
}

std::optional<std::size_t> first_utf8_line(const std::vector<std::string>& lines) {
  std::optional<std::size_t> first;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Empty and ASCII lines must be skipped here, since looks_like_utf8() returns false for them
    // and would end the search.
    if (is_ascii(lines[i])) continue;
    if (!looks_like_utf8(lines[i])) return std::nullopt;
    // The scan goes on after a hit, because a later bad line still turns the result into nothing.
    if (!first) first = i;
  }
  return first;
}

}  // namespace memora
