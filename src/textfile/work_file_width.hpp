#pragma once

#include <string_view>

namespace memora {

// Lines of a work file break once their column reaches this: the output file sends a line end
// right after the byte that makes it so, and a DATA line of 120 bytes or more takes several lines.
inline constexpr int kWorkFileLineWidth = 120;

// The column a work-file line reaches after bytes, from column, as the output file counts it:
// each byte from 0x20 up takes a column, a backspace takes one back (never below 0), a CR returns
// to 0, other control bytes take none.
inline int work_file_column_after(std::string_view bytes, int column) {
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20) {
      ++column;
    } else if (byte == '\r') {
      column = 0;
    } else if (byte == '\b' && column > 0) {
      --column;
    }
  }
  return column;
}

// Whether a line read back from a work file, whose column came to this, is a piece broken off a
// longer DATA line, so that the next work-file line goes on with it.
inline bool is_broken_off(int column_at_end) {
  return column_at_end >= kWorkFileLineWidth;
}

}  // namespace memora
