#pragma once

#include <cstddef>
#include <string_view>

#include "textfile/control_bytes.hpp"

namespace memora {

// Lines of a work file break once their column reaches this: the output file sends a line end
// right after the byte that makes it so, and a DATA line of 120 bytes or more takes several lines.
inline constexpr int kWorkFileLineWidth = 120;

// A line shorter than the width, with its CR LF, fits this many bytes. The input file keeps as
// many readable bytes after the start of any line of its block, and the output file as much room
// after its block's end, so that such a line is copied as one block of this size, which takes no
// branch on its length.
inline constexpr std::size_t kShortLineBlock = 128;
static_assert(kWorkFileLineWidth + 1 <= static_cast<int>(kShortLineBlock));

// The column after one byte written at column, as work files count them: each byte from 0x20 up
// takes a column, a backspace takes one back (never below 0), a CR returns to 0, other control
// bytes take none.
constexpr int work_file_column_after(unsigned char byte, int column) {
  if (byte >= 0x20) return column + 1;
  if (byte == '\r') return 0;
  if (byte == '\b' && column > 0) return column - 1;
  return column;
}

// The column a work-file line reaches after bytes, from column: every byte counts where none is a
// control byte, which is nearly always so.
inline int work_file_column_after(std::string_view bytes, int column) {
  if (!holds_control_byte(bytes)) return column + static_cast<int>(bytes.size());
  for (char c : bytes) column = work_file_column_after(static_cast<unsigned char>(c), column);
  return column;
}

// How much of bytes, written at column, the current work-file line takes.
struct WorkFileRun {
  std::size_t bytes = 0;  // all of them, or up to and including the byte that reaches the width
  int column = 0;         // where the line then stands: 0 after a break
  bool breaks = false;    // the line is full and a line end follows the run
};

// The line breaker of the work files: the run of bytes, from the start of bytes, that fits the
// line written up to column.
inline WorkFileRun work_file_run(std::string_view bytes, int column) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    column = work_file_column_after(static_cast<unsigned char>(bytes[i]), column);
    if (column >= kWorkFileLineWidth) return {i + 1, 0, true};
  }
  return {bytes.size(), column, false};
}

// How many times the line breaker breaks a line's bytes written from column on (a line of any
// length goes a piece at a time); column becomes where the line then stands. A line takes one
// work-file line more than its breaks.
inline long work_file_breaks_in(std::string_view bytes, int& column) {
  if (!holds_control_byte(bytes)) {
    // Every byte takes a column: a break each time the width is reached.
    const auto reached = static_cast<std::size_t>(column) + bytes.size();
    column = static_cast<int>(reached % kWorkFileLineWidth);
    return static_cast<long>(reached / kWorkFileLineWidth);
  }
  long breaks = 0;
  while (!bytes.empty()) {
    const WorkFileRun run = work_file_run(bytes, column);
    column = run.column;
    breaks += run.breaks ? 1 : 0;
    bytes.remove_prefix(run.bytes);
  }
  return breaks;
}

// How many work-file lines a line of size bytes without control bytes takes from column 0: one
// more than the breaks in it, so a line of exactly the width takes two, the second one empty.
constexpr int work_file_lines_of_plain(std::size_t size) {
  return static_cast<int>(size / kWorkFileLineWidth) + 1;
}

// Whether a line read back from a work file, whose column came to this, is a piece broken off a
// longer DATA line, so that the next work-file line goes on with it.
inline bool is_broken_off(int column_at_end) {
  return column_at_end >= kWorkFileLineWidth;
}

}  // namespace memora
