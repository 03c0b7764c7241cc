#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "terminal/byte_sink.hpp"
#include "terminal/console_width.hpp"

namespace memora {

// A console of a given width (memora's is 80 columns) that interprets the byte stream the program
// sends (ESC [2J, ESC [r;cH, CR, LF, BS and text bytes) into a grid of byte cells. Each byte takes
// one cell; a Shift-JIS lead and trail byte in adjacent cells show one character over both. The
// console never wraps and never scrolls: a cursor request beyond the last column or row lands on
// it, a byte written at the last column stays there, and a line feed on the last row stays on it.
// It is what the tests read screens from and what the renderer draws.
//
// Text (write_text) is only characters: each of its bytes takes one cell, a control byte (below
// 0x20) too, which then stays in its cell as a placeholder. Only text can put a control byte in
// a cell, so a cell tells a placeholder from a character by its byte alone.
class ScreenModel : public ByteSink {
 public:
  static constexpr int kDefaultColumns = kConsoleColumns;
  static constexpr int kRows = 100;

  // A console `columns` cells wide (at least one).
  explicit ScreenModel(int columns = kDefaultColumns);

  void write(std::string_view bytes) override;
  void write_text(std::string_view text) override;

  int columns() const { return columns_; }
  // The bytes of row r, one for each column.
  std::string_view row_bytes(int row) const;
  // Row r decoded into UTF-8, trailing blanks removed: what a reader of the screen sees. A
  // placeholder reads as its control picture (ESC as U+241B "␛", DEL as U+2421 "␡").
  std::string row_text(int row) const;
  int cursor_row() const { return cursor_row_; }
  int cursor_column() const { return cursor_column_; }
  // Counts changes, so a renderer can tell whether anything has to be drawn.
  unsigned long generation() const { return generation_; }

 private:
  enum class ParseState { text, escape, parameters };

  void put_text_byte(char byte);
  void put_cell(char byte);
  void control_sequence(char final_byte);
  void clear();

  int columns_;
  std::vector<std::string> cells_;
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  ParseState state_ = ParseState::text;
  std::string parameters_;
  unsigned long generation_ = 0;
};

}  // namespace memora
