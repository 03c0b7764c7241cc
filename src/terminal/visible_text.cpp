/*
 * Rebuilds text piece by piece, copying or converting what can be shown and escaping the rest byte
 * by byte. The CP932 path copies runs of ASCII whole and decodes everything else one character at
 * a time. The locale path uses it for Shift-JIS and otherwise walks the text as UTF-8. The forms
 * without a charset use the user's, looked up once.
 */
#include "terminal/visible_text.hpp"

#include <optional>

#include "encoding/cp932.hpp"
#include "encoding/utf8.hpp"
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
  // High half first: 0x1B gives 1 and then 11, so "\x1b".
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0x0F];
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
    if (byte >= 0x20 && byte < 0x7F) {
      // A run of printable ASCII is itself in CP932 and in UTF-8 (memora-check prints many such
      // lines).
      std::size_t end = i + 1;
      while (end < cp932_bytes.size() && cp932_bytes[end] >= 0x20 && cp932_bytes[end] < 0x7F) ++end;
      out.append(cp932_bytes.substr(i, end - i));
      i = end;
      continue;
    }
    // Reached only for bytes below 0x20 or from 0x7F up.
    std::size_t length = cp932_character_length(cp932_bytes, i);
    std::string_view character = cp932_bytes.substr(i, length);
    std::optional<std::string> decoded = decode_cp932_character(character);
    // Only the lead byte is given up. The trail may be an ordinary character or a control byte,
    // and the next round judges it by itself.
    if (!decoded && length == 2) {
      // A lead byte whose trail forms no character: the lead byte alone, the next byte anew.
      length = 1;
      character = cp932_bytes.substr(i, 1);
      decoded = decode_cp932_character(character);
    }
    // A single byte may decode and still not fill one cell, so decoding alone is not enough for it
    // to be printed.
    bool printable = length == 2 || is_single_cell_byte(byte);
    if (decoded && printable && !is_control_code_point(first_code_point(*decoded))) {
      // The Shift-JIS terminal gets the original bytes, not the decoded UTF-8.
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
    std::optional<Utf8Character> character = decode_utf8_character(locale_bytes.substr(i));
    if (character && !is_control_code_point(character->code_point)) {
      out += locale_bytes.substr(i, character->length);
      i += character->length;
    } else {
      // Moves on by one byte even when a whole control character was decoded: U+0085, stored as C2
      // 85, gives "\xc2" here, and then 85, no valid start, gives "\x85".
      append_escaped(out, static_cast<unsigned char>(locale_bytes[i]));
      ++i;
    }
  }
  return out;
}

}  // namespace memora
