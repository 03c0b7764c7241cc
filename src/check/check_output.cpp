#include "check/check_output.hpp"

#include <cstdio>

#include "textfile/cp932.hpp"

namespace memora::check {

namespace {

std::string escaped_byte(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "\\x%02X", byte);
  return text;
}

bool is_printable_ascii(unsigned char byte) {
  return byte >= 0x20 && byte < 0x7F;
}

bool is_half_width_katakana(unsigned char byte) {
  return byte >= 0xA1 && byte <= 0xDF;
}

}  // namespace

std::string shown_text(std::string_view file_text, TerminalCharset charset) {
  std::string shown;
  std::size_t i = 0;
  while (i < file_text.size()) {
    auto byte = static_cast<unsigned char>(file_text[i]);
    std::size_t length = 0;
    if (is_printable_ascii(byte) || is_half_width_katakana(byte)) {
      length = 1;
    } else if (is_cp932_lead_byte(byte) && i + 1 < file_text.size() &&
               decode_cp932_character(file_text.substr(i, 2))) {
      length = 2;
    }
    if (length == 0) {
      shown += escaped_byte(byte);
      ++i;
      continue;
    }
    std::string_view character = file_text.substr(i, length);
    if (charset == TerminalCharset::shift_jis || is_printable_ascii(byte)) {
      shown += character;
    } else {
      shown += *decode_cp932_character(character);
    }
    i += length;
  }
  return shown;
}

std::string shown_diagnostic(const Diagnostic& diagnostic, std::string_view directory_prefix,
                             TerminalCharset charset) {
  Diagnostic shown = diagnostic;
  shown.file = shown_text(diagnostic.file, charset);
  shown.message = shown_text(diagnostic.message, charset);
  return format_diagnostic(shown, directory_prefix);
}

}  // namespace memora::check
