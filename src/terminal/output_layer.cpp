#include "terminal/output_layer.hpp"

#include <algorithm>
#include <string>

#include "terminal/console_commands.hpp"

namespace memora {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// True when every byte of text counts as a column: no CR, BS or other control byte. Written as a
// minimum over all bytes, without an early exit, so the compiler can take many bytes at a time.
bool only_column_bytes(std::string_view text) {
  unsigned char lowest = 0xFF;
  for (char c : text) lowest = std::min(lowest, static_cast<unsigned char>(c));
  return lowest >= 0x20;
}

}  // namespace

void OutputLayer::clear_screen() {
  console_.write(kClearScreen);
  column_ = 0;
}

void OutputLayer::locate(int row, int column) {
  console_.write(cursor_to(row, column));
  column_ = column;
}

int OutputLayer::print(std::string_view text) {
  // Nearly every text ends before the width and holds no control byte: it goes out whole.
  if (std::ssize(text) < kConsoleColumns - column_ && only_column_bytes(text)) {
    console_.write_text(text);
    column_ += static_cast<int>(text.size());
    return 0;
  }
  int breaks = 0;
  // Runs of bytes that need no line break are written in one piece; the counter rules are applied
  // byte by byte.
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20) {
      if (++column_ >= kConsoleColumns) {
        console_.write_text(text.substr(run_start, i + 1 - run_start));
        console_.write(kLineEnd);
        column_ = 0;
        run_start = i + 1;
        ++breaks;
      }
    } else if (byte == '\r') {
      column_ = 0;
    } else if (byte == '\b') {
      if (--column_ < 0) column_ = 0;
    }
  }
  if (run_start < text.size()) console_.write_text(text.substr(run_start));
  return breaks;
}

void OutputLayer::new_line() {
  console_.write(kLineEnd);
  column_ = 0;
}

}  // namespace memora
