/*
 * Turns a byte stream into a grid of cells, each holding the encoded bytes of one glyph. feed runs
 * a small state machine whose state, parameters and half-read character are members, so a sequence
 * or a character may be split between calls. Finished characters go to put_glyph with their width;
 * finished CSI sequences go to control_sequence, which moves the cursor, erases cells or shifts
 * lines. A wide glyph is its text in one cell and an empty string in the next, and erase_cell
 * keeps such pairs consistent.
 */
#include "terminal/terminal_emulator.hpp"

#include <algorithm>

#include "encoding/cp932.hpp"
#include "encoding/utf8.hpp"

namespace memora::testing {

namespace {

const std::string kBlank = " ";

}  // namespace

TerminalEmulator::TerminalEmulator(int rows, int columns, int ambiguous_width, Charset charset)
    : rows_(rows),
      columns_(columns),
      ambiguous_width_(ambiguous_width),
      charset_(charset),
      cells_(static_cast<std::size_t>(rows), std::vector<std::string>(columns, kBlank)),
      region_bottom_(rows - 1) {}

int TerminalEmulator::width_of(char32_t c) const {
  // ASCII, the half-width katakana and the control pictures are of narrow or neutral width.
  if (c < 0x7F || (c >= 0xFF61 && c <= 0xFF9F) || (c >= 0x2400 && c <= 0x2426)) return 1;
  bool wide = (c >= 0x3000 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
              (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
              (c >= 0xFF01 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6);
  // Whatever is not listed above counts as ambiguous: the arrow U+2193 takes one cell or two, as
  // the constructor was told.
  return wide ? 2 : ambiguous_width_;
}

void TerminalEmulator::feed(std::string_view bytes) {
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    switch (state_) {
      case State::escape:
        // Only ESC [ opens a sequence; any other byte after ESC is swallowed with it and text
        // resumes.
        state_ = byte == '[' ? State::csi : State::text;
        parameters_.clear();
        continue;
      case State::csi:
        // Digits, ';' and '?' lie in this range; the first byte outside it ends the sequence and
        // selects the action.
        if (byte >= 0x20 && byte <= 0x3F) {
          parameters_ += c;
        } else {
          control_sequence(c);
          state_ = State::text;
        }
        continue;
      case State::text:
        break;
    }
    if (pending_.empty()) {
      if (byte == 0x1B) {
        state_ = State::escape;
        continue;
      }
      if (byte < 0x20 || byte == 0x7F) {
        ++stray_controls_;
        continue;
      }
    }
    pending_ += c;
    if (charset_ == Charset::utf8) {
      if (pending_.size() <
          std::max<std::size_t>(1, utf8_sequence_length(static_cast<unsigned char>(pending_[0])))) {
        continue;
      }
      put_glyph(pending_, width_of(first_code_point(pending_)));
    } else {
      if (pending_.size() == 1 && is_cp932_lead_byte(byte)) continue;
      // In Shift-JIS the byte count is also the cell count: one for ASCII or half-width katakana,
      // two for a lead byte and its trail byte.
      put_glyph(pending_, static_cast<int>(pending_.size()));
    }
    pending_.clear();
  }
}

void TerminalEmulator::erase_cell(int row, int column) {
  auto& line = cells_[static_cast<std::size_t>(row)];
  auto at = [&](int c) -> std::string& { return line[static_cast<std::size_t>(c)]; };
  // Overwriting half of a wide glyph erases the other half, as terminals do.
  if (at(column).empty() && column > 0) at(column - 1) = kBlank;
  // An empty right neighbour means this cell held the first half of a wide glyph.
  if (column + 1 < columns_ && at(column + 1).empty()) at(column + 1) = kBlank;
  at(column) = kBlank;
}

void TerminalEmulator::put_glyph(const std::string& text, int width) {
  // A glyph that does not fit is dropped whole: in 80 columns, a wide one at column 79 changes
  // nothing.
  if (cursor_column_ + width > columns_) return;
  for (int c = cursor_column_; c < cursor_column_ + width; ++c) erase_cell(cursor_row_, c);
  auto& line = cells_[static_cast<std::size_t>(cursor_row_)];
  line[static_cast<std::size_t>(cursor_column_)] = text;
  if (width == 2) line[static_cast<std::size_t>(cursor_column_ + 1)] = "";
  // The cursor stops at the last column, so further narrow glyphs overwrite that cell instead of
  // wrapping.
  cursor_column_ = std::min(cursor_column_ + width, columns_ - 1);
}

void TerminalEmulator::control_sequence(char final_byte) {
  if (!parameters_.empty() && parameters_[0] == '?') return;  // private modes
  // "5;10" parses to {5, 10}, ";3" to {0, 3} and no parameters to {0}, so numbers[0] exists in
  // every case.
  std::vector<int> numbers{0};
  for (char c : parameters_) {
    if (c == ';') {
      numbers.push_back(0);
    } else {
      numbers.back() = numbers.back() * 10 + (c - '0');
    }
  }
  // A missing or zero parameter counts as 1, which suits both repeat counts and one-based
  // positions.
  auto number = [&](std::size_t i) {
    return i < numbers.size() && numbers[i] > 0 ? numbers[i] : 1;
  };
  switch (final_byte) {
    case 'H':
      cursor_row_ = std::min(number(0), rows_) - 1;
      cursor_column_ = std::min(number(1), columns_) - 1;
      break;
    case 'J':
      if (numbers[0] == 2) {
        for (auto& line : cells_) std::fill(line.begin(), line.end(), kBlank);
      }
      break;
    case 'K':
      for (int c = 0; c < columns_; ++c) erase_cell(cursor_row_, c);
      break;
    case 'r': {
      // No bottom is the screen's last row; an invalid region is ignored, a valid one homes the
      // cursor.
      const int bottom = numbers.size() > 1 && numbers[1] > 0 ? std::min(numbers[1], rows_) : rows_;
      if (bottom > number(0)) {
        region_top_ = number(0) - 1;
        region_bottom_ = bottom - 1;
        cursor_row_ = 0;
        cursor_column_ = 0;
      }
      break;
    }
    case 'L':
      shift_lines(number(0));
      break;
    case 'M':
      shift_lines(-number(0));
      break;
    case 'X':
      for (int c = cursor_column_; c < std::min(cursor_column_ + number(0), columns_); ++c) {
        erase_cell(cursor_row_, c);
      }
      break;
    default:
      break;  // attributes and the rest change no cell
  }
}

// With the cursor on row 3, the region ending at row 9 and count 2, rows 8 and 9 rotate up to 3
// and 4 and are blanked, while 3 to 7 move to 5 to 9. Count -2 moves rows 3 and 4 to the bottom
// and blanks them there.
void TerminalEmulator::shift_lines(int count) {
  if (cursor_row_ < region_top_ || cursor_row_ > region_bottom_) return;
  const auto first = cells_.begin() + cursor_row_;
  const auto end = cells_.begin() + region_bottom_ + 1;
  const int lines = std::min(count < 0 ? -count : count, region_bottom_ - cursor_row_ + 1);
  const std::vector<std::string> blank(static_cast<std::size_t>(columns_), kBlank);
  if (count > 0) {
    std::rotate(first, end - lines, end);
    std::fill(first, first + lines, blank);
  } else {
    std::rotate(first, first + lines, end);
    std::fill(end - lines, end, blank);
  }
  cursor_column_ = 0;
}

const std::string& TerminalEmulator::cell(int row, int column) const {
  return cells_.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column));
}

std::string TerminalEmulator::row_text(int row) const {
  std::string text;
  for (const std::string& glyph : cells_.at(static_cast<std::size_t>(row))) text += glyph;
  // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace memora::testing
