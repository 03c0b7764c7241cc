/*
 * Copies the rows of the screen model that the window has room for into a frame, keeps the cursor
 * within them and adds a notice when the window is too small.
 */
#include "terminal/frame.hpp"

#include <algorithm>

namespace memora {

namespace {

int rows_in_use(const ScreenModel& model) {
  for (int row = ScreenModel::kRows - 1; row >= 0; --row) {
    if (model.row_bytes(row).find_first_not_of(' ') != std::string_view::npos) return row + 1;
  }
  return 0;
}

}  // namespace

Frame frame_of(const ScreenModel& model, WindowSize window) {
  Frame frame;
  frame.window = window;
  frame.columns = model.columns();
  int needed_rows = rows_in_use(model);
  int shown_rows = std::min(window.rows, ScreenModel::kRows);
  // Blank rows at the bottom do not count: with the last text in row index 19, a window of 20 rows
  // needs no notice.
  if (window.columns < model.columns() || window.rows < needed_rows) {
    frame.notice = " window " + std::to_string(window.columns) + "x" + std::to_string(window.rows) +
                   ", needs " + std::to_string(model.columns()) + "x" +
                   std::to_string(needed_rows) + " ";
    shown_rows = std::max(window.rows - 1, 0);
  }
  for (int row = 0; row < shown_rows; ++row) frame.rows.emplace_back(model.row_bytes(row));
  // With no rows shown the upper bound would be -1, and std::clamp requires it not to be below the
  // lower one.
  frame.cursor_row = std::clamp(model.cursor_row(), 0, std::max(shown_rows - 1, 0));
  frame.cursor_column =
      std::clamp(model.cursor_column(), 0, std::max(frame.visible_columns() - 1, 0));
  return frame;
}

}  // namespace memora
