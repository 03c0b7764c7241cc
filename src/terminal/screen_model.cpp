/*
 * Turns console output into a fixed grid of byte cells plus a cursor. Commands go through a
 * three-state parser whose state and collected parameters outlast a call, so a sequence may be
 * split between writes. Text bypasses that parser and leaves its state alone. Both paths store
 * through put_cell, and every cursor move is clamped to the grid, which is why cells are indexed
 * there without a check.
 */
#include "terminal/screen_model.hpp"

#include <algorithm>

#include "encoding/cp932.hpp"
#include "terminal/control_picture.hpp"

namespace memora {

ScreenModel::ScreenModel(int columns)
    : columns_(std::max(columns, 1)),
      cells_(kRows, std::string(static_cast<std::size_t>(columns_), ' ')) {}

void ScreenModel::clear() {
  for (std::string& row : cells_) row.assign(static_cast<std::size_t>(columns_), ' ');
  cursor_row_ = cursor_column_ = 0;
}

void ScreenModel::write(std::string_view bytes) {
  // Goes up on every call, even one that leaves the grid unchanged.
  ++generation_;
  for (char byte : bytes) {
    switch (state_) {
      case ParseState::text:
        if (byte == '\x1b') {
          state_ = ParseState::escape;
        } else {
          put_text_byte(byte);
        }
        break;
      case ParseState::escape:
        if (byte == '[') {
          state_ = ParseState::parameters;
          parameters_.clear();
        } else {
          // The byte after ESC is swallowed too when it is not a bracket.
          state_ = ParseState::text;
        }
        break;
      case ParseState::parameters: {
        // A control sequence: parameter bytes 0x30-0x3F, intermediate bytes 0x20-0x2F, one final
        // byte 0x40-0x7E. Only plain "2J" and "row;columnH" mean anything here; any other
        // sequence a text may hold is swallowed whole, and a control byte inside one ends it.
        auto value = static_cast<unsigned char>(byte);
        if (value >= 0x20 && value <= 0x3F) {
          parameters_ += byte;
        } else {
          state_ = ParseState::text;
          if (value >= 0x40 && value <= 0x7E) {
            control_sequence(byte);
          } else {
            // The byte that breaks off a sequence is not lost: a CR still returns the cursor.
            put_text_byte(byte);
          }
        }
        break;
      }
    }
  }
}

void ScreenModel::put_text_byte(char byte) {
  auto value = static_cast<unsigned char>(byte);
  if (value == '\r') {
    cursor_column_ = 0;
  } else if (value == '\n') {
    cursor_row_ = std::min(cursor_row_ + 1, kRows - 1);
  } else if (value == '\b') {
    cursor_column_ = std::max(cursor_column_ - 1, 0);
  } else if (value >= 0x20) {
    put_cell(byte);
  }
}

void ScreenModel::put_cell(char byte) {
  cells_[static_cast<std::size_t>(cursor_row_)][static_cast<std::size_t>(cursor_column_)] = byte;
  cursor_column_ = std::min(cursor_column_ + 1, columns_ - 1);
}

void ScreenModel::write_text(std::string_view text) {
  ++generation_;
  for (char byte : text) put_cell(byte);
}

void ScreenModel::control_sequence(char final_byte) {
  // Drops private sequences such as ESC [ ?1H before their parameters are read as numbers.
  if (parameters_.find_first_not_of("0123456789;") != std::string::npos) return;
  if (final_byte == 'J') {
    if (parameters_ == "2") clear();
    return;
  }
  if (final_byte != 'H') return;
  std::size_t separator = parameters_.find(';');
  auto number = [](std::string_view digits) {
    int value = 0;
    // Capping after each digit keeps a long digit string from overflowing int; an empty or zero
    // parameter becomes 1.
    for (char c : digits) value = std::min(value * 10 + (c - '0'), 10000);
    return std::max(value, 1);
  };
  std::string_view all = parameters_;
  int row = number(all.substr(0, separator));
  int column = separator == std::string::npos ? 1 : number(all.substr(separator + 1));
  // From 1-based to 0-based: with 80 columns, 200;5 lands on row 99, column 4.
  cursor_row_ = std::min(row, kRows) - 1;
  cursor_column_ = std::min(column, columns_) - 1;
}

std::string_view ScreenModel::row_bytes(int row) const {
  return cells_.at(static_cast<std::size_t>(row));
}

std::string ScreenModel::row_text(int row) const {
  std::string_view bytes = row_bytes(row);
  std::size_t end = bytes.find_last_not_of(' ');
  bytes = bytes.substr(0, end == std::string_view::npos ? 0 : end + 1);
  std::string text;
  std::size_t run = 0;  // the start of the characters since the last placeholder
  // Goes one index past the end to flush the last run. Runs are converted whole so that a lead and
  // trail byte reach the decoder together; A, ESC, B gives A, the picture for ESC, then B.
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    if (i < bytes.size() && !is_control_byte(static_cast<unsigned char>(bytes[i]))) continue;
    text += cp932_to_utf8(bytes.substr(run, i - run));
    if (i < bytes.size()) text += control_picture(static_cast<unsigned char>(bytes[i]));
    run = i + 1;
  }
  return text;
}

}  // namespace memora
