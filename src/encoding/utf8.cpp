#include "encoding/utf8.hpp"

namespace memora {

namespace {

// The smallest code point each length may carry; anything below it is an overlong form.
constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
// The bits of the lead byte that belong to the code point, by length.
constexpr unsigned char kLeadBits[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};

}  // namespace

std::optional<Utf8Character> decode_utf8_character(std::string_view text) {
  if (text.empty()) return std::nullopt;
  auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = utf8_sequence_length(lead);
  if (length == 0 || length > text.size()) return std::nullopt;
  char32_t code_point = lead & kLeadBits[length];
  for (std::size_t i = 1; i < length; ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (!is_utf8_continuation(byte)) return std::nullopt;
    code_point = (code_point << 6) | (byte & 0x3F);
  }
  bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
  if (code_point < kSmallest[length] || surrogate || code_point > 0x10FFFF) return std::nullopt;
  return Utf8Character{length, code_point};
}

}  // namespace memora
