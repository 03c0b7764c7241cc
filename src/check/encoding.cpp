/*
 * Walks a line character by character, one or two bytes at a time, and stops at the first that
 * CP932 does not assign.
 */
#include "check/encoding.hpp"

#include "encoding/cp932.hpp"

namespace memora::check {

namespace {

// Single bytes CP932 assigns: ASCII and the half-width katakana 0xA1-0xDF.
bool is_single_byte_character(unsigned char byte) {
  return byte < 0x80 || (byte >= 0xA1 && byte <= 0xDF);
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
      // Both bytes are passed together, as a second byte can look like ASCII: 0x95 0x5C is one
      // character.
      i += 2;
    } else {
      return i;
    }
  }
  return std::nullopt;
}

}  // namespace memora::check
