#include "check/encoding.hpp"

#include "encoding/cp932.hpp"

namespace memora::check {

namespace {

// Single bytes CP932 assigns: ASCII and the half-width katakana 0xA1-0xDF.
bool is_single_byte_character(unsigned char byte) {
  return byte < 0x80 || (byte >= 0xA1 && byte <= 0xDF);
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

std::optional<std::size_t> first_non_cp932_byte(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size()) {
    auto byte = static_cast<unsigned char>(line[i]);
    if (is_single_byte_character(byte)) {
      ++i;
    } else if (is_cp932_lead_byte(byte) && i + 1 < line.size() &&
               decode_cp932_character(line.substr(i, 2))) {
      i += 2;
    } else {
      return i;
    }
  }
  return std::nullopt;
}

bool looks_like_utf8(std::string_view line) {
  bool multi_byte = false;
  std::size_t i = 0;
  while (i < line.size()) {
    std::size_t length = utf8_sequence_length(static_cast<unsigned char>(line[i]));
    if (length == 0 || i + length > line.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if (!is_utf8_continuation(static_cast<unsigned char>(line[i + k]))) return false;
    }
    multi_byte = multi_byte || length > 1;
    i += length;
  }
  return multi_byte;
}

}  // namespace memora::check
