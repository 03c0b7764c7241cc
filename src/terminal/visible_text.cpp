#include "terminal/visible_text.hpp"

#include <optional>

#include "encoding/cp932.hpp"
#include "terminal/control_picture.hpp"
#include "terminal/locale_charset.hpp"

namespace memora {

namespace {

TerminalCharset locale_charset() {
  static const TerminalCharset charset = user_terminal_charset();
  return charset;
}

void append_escaped(std::string& out, unsigned char byte) {
  constexpr char kDigits[] = "0123456789abcdef";
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0x0F];
}

// The length of the valid UTF-8 sequence at the start of text, 0 when there is none.
std::size_t utf8_sequence_length(std::string_view text) {
  auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = lead < 0x80                    ? 1
                       : lead >= 0xC2 && lead <= 0xDF ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
  if (length == 0 || length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
  }
  char32_t code_point = first_code_point(text.substr(0, length));
  bool overlong = (length == 3 && code_point < 0x800) || (length == 4 && code_point < 0x10000);
  bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
  if (overlong || surrogate || code_point > 0x10FFFF) return 0;
  return length;
}

}  // namespace

std::string visible_text(std::string_view cp932_bytes) {
  return visible_text(cp932_bytes, locale_charset());
}

std::string visible_text(std::string_view cp932_bytes, TerminalCharset charset) {
  std::string out;
  std::size_t i = 0;
  while (i < cp932_bytes.size()) {
    auto byte = static_cast<unsigned char>(cp932_bytes[i]);
    std::size_t length = cp932_character_length(cp932_bytes, i);
    std::string_view character = cp932_bytes.substr(i, length);
    std::optional<std::string> decoded = decode_cp932_character(character);
    if (!decoded && length == 2) {
      // A lead byte whose trail forms no character: the lead byte alone, the next byte anew.
      length = 1;
      character = cp932_bytes.substr(i, 1);
      decoded = decode_cp932_character(character);
    }
    bool printable = length == 2 || is_single_cell_byte(byte);
    if (decoded && printable && !is_control_code_point(first_code_point(*decoded))) {
      out += charset == TerminalCharset::utf8 ? *decoded : std::string(character);
    } else {
      append_escaped(out, byte);
    }
    i += length;
  }
  return out;
}

std::string visible_locale_text(std::string_view locale_bytes) {
  return visible_locale_text(locale_bytes, locale_charset());
}

std::string visible_locale_text(std::string_view locale_bytes, TerminalCharset charset) {
  if (charset == TerminalCharset::shift_jis) {
    return visible_text(locale_bytes, TerminalCharset::shift_jis);
  }
  std::string out;
  std::size_t i = 0;
  while (i < locale_bytes.size()) {
    std::size_t length = utf8_sequence_length(locale_bytes.substr(i));
    if (length > 0 && !is_control_code_point(first_code_point(locale_bytes.substr(i, length)))) {
      out += locale_bytes.substr(i, length);
      i += length;
    } else {
      append_escaped(out, static_cast<unsigned char>(locale_bytes[i]));
      ++i;
    }
  }
  return out;
}

}  // namespace memora
