#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace memora::testing {

// A small terminal emulator for checking what the renderer sends: it understands cursor
// positioning, clearing, erasing characters and lines, a scroll region (DECSTBM) with lines
// inserted and deleted in it (IL, DL), attributes and private modes (ignored), and UTF-8 or
// Shift-JIS text. East Asian ambiguous-width characters take one or two cells as
// chosen, as real terminals differ on them. Autowrap is off, as the renderer asks for.
class TerminalEmulator {
 public:
  enum class Charset { utf8, shift_jis };

  TerminalEmulator(int rows, int columns, int ambiguous_width, Charset charset = Charset::utf8);

  void feed(std::string_view bytes);

  // The glyph whose first cell is at (row, column): "" for the second cell of a wide glyph.
  const std::string& cell(int row, int column) const;
  // Row r, the glyphs joined, trailing blanks removed.
  std::string row_text(int row) const;
  int cursor_row() const { return cursor_row_; }
  int cursor_column() const { return cursor_column_; }
  // Control bytes other than ESC that arrived outside a sequence.
  int stray_controls() const { return stray_controls_; }
  bool operator==(const TerminalEmulator& other) const {
    return cells_ == other.cells_ && cursor_row_ == other.cursor_row_ &&
           cursor_column_ == other.cursor_column_;
  }

 private:
  void put_glyph(const std::string& text, int width);
  void erase_cell(int row, int column);
  void control_sequence(char final_byte);
  // Lines inserted (count > 0) or deleted (count < 0) at the cursor's row, within the region.
  void shift_lines(int count);
  int width_of(char32_t code_point) const;

  int rows_;
  int columns_;
  int ambiguous_width_;
  Charset charset_;
  std::vector<std::vector<std::string>> cells_;
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  int region_top_ = 0;
  int region_bottom_;  // the last row of the scroll region
  int stray_controls_ = 0;
  enum class State { text, escape, csi } state_ = State::text;
  std::string parameters_;
  std::string pending_;  // bytes of a character not yet complete
};

}  // namespace memora::testing
