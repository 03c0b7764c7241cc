#pragma once

#include <string_view>

#include "terminal/byte_sink.hpp"
#include "terminal/console_width.hpp"

namespace memora {

// The output layer every screen prints through. It keeps the console's column counter and sends
// CR LF on its own as soon as a line reaches the console's 80 columns, which is what all screen
// layouts are built around. Columns count bytes, never characters. (Work files break their lines
// themselves: textfile/work_file_width.hpp.)
class OutputLayer {
 public:
  explicit OutputLayer(ByteSink& console) : console_(console) {}

  int column() const { return column_; }

  // ESC [2J; the console leaves the cursor at row 0, column 0.
  void clear_screen();
  // ESC [ row+1 ; column+1 H, rows and columns counted from 0.
  void locate(int row, int column);
  // Sends text to the console byte by byte, breaking the line at the console's width.
  // Returns how many automatic line breaks it sent. The text goes out as text (write_text), never
  // as commands, whatever control bytes it holds; the line breaks as the layer's own line ends.
  int print(std::string_view text);
  // CR LF on the console.
  void new_line();
  // print followed by new_line, the statement every screen is drawn with.
  void print_line(std::string_view text) {
    print(text);
    new_line();
  }
  // locate followed by print_line.
  void print_at(int row, int column, std::string_view text) {
    locate(row, column);
    print_line(text);
  }

 private:
  ByteSink& console_;
  int column_ = 0;
};

}  // namespace memora
