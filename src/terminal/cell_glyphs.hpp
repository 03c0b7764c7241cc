#pragma once

#include <string_view>
#include <vector>

namespace memora {

// What the terminal's own character set is: the model's Shift-JIS bytes are shown converted to
// UTF-8, or passed through as they are.
enum class TerminalCharset { utf8, shift_jis };

// One character of a screen row as the terminal is to draw it: a single byte in one cell, or a
// lead and trail byte in two.
struct Glyph {
  int column = 0;
  int width = 1;          // the cells the character takes in the model: 1 or 2
  std::string_view text;  // the bytes to send for it
  // A two-cell character that terminals draw one or two cells wide, depending on how they treat
  // East Asian ambiguous-width characters (← ↑ ↓ → ★ ① α …).
  bool width_uncertain = false;
};

// Splits 80 cells of model bytes into their glyphs, left to right. A control byte (a text's
// placeholder) is its control picture in reverse video on a UTF-8 terminal; any other byte that
// forms no character (a lead byte without its trail, an undefined code), and a control byte on a
// Shift-JIS terminal, is one neutral cell of its own. Either takes one cell, so nothing after it
// shifts. The texts live as long as the program.
std::vector<Glyph> row_glyphs(std::string_view cells, TerminalCharset charset);

// True for a character that every terminal draws two cells wide (East Asian Wide or Fullwidth).
bool always_wide(char32_t code_point);

// True for a CP932 byte that is a character of one cell alone: printable ASCII and the half-width
// katakana. Any other byte alone (controls, DEL, 0x80, 0xA0, 0xFD to 0xFF) could upset the
// terminal or its widths.
inline bool is_single_cell_byte(unsigned char byte) {
  return (byte >= 0x20 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xDF);
}

}  // namespace memora
