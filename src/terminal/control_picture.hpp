#pragma once

#include <string>

namespace memora {

// A byte the terminal would take as a command: the C0 controls and DEL.
inline bool is_control_byte(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F;
}

// A code point the terminal would take as a control: C0, DEL or C1.
inline bool is_control_code_point(char32_t code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0);
}

// How a control byte of a text is shown: its picture from the Control Pictures block (NUL as
// U+2400 "␀", ESC as U+241B "␛", DEL as U+2421 "␡"), in UTF-8. They are of neutral East Asian
// width, one cell on every terminal, whatever it makes of ambiguous characters.
inline std::string control_picture(unsigned char control_byte) {
  char32_t code_point = control_byte == 0x7F ? 0x2421 : 0x2400 + control_byte;
  return {static_cast<char>(0xE0 | (code_point >> 12)),
          static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)),
          static_cast<char>(0x80 | (code_point & 0x3F))};
}

}  // namespace memora
