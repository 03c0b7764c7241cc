#pragma once

#include <string>
#include <vector>

#include "terminal/screen_model.hpp"

namespace memora {

struct WindowSize {
  int rows = 25;
  int columns = 80;
  bool operator==(const WindowSize&) const = default;
};

// What one frame puts on the terminal: the model rows that fit the window, each as the model's
// width of byte cells (clipped on the right when drawn), the cursor, and a notice in the window's
// last row when the window is too small for the screen.
struct Frame {
  WindowSize window;
  int columns = ScreenModel::kDefaultColumns;  // the model's width: the bytes of each row
  std::vector<std::string> rows;
  int cursor_row = 0;
  int cursor_column = 0;
  std::string notice;  // empty when the screen fits

  int visible_columns() const { return window.columns < columns ? window.columns : columns; }
  bool operator==(const Frame&) const = default;
};

// The frame that shows the model in a window of the given size. The screen's height is the rows
// the model uses, down to its last row that is not all blanks (the cursor is not counted: it is
// kept inside the rows shown); a window narrower than the model or lower than that shows the
// top-left part and says how large it needs to be.
Frame frame_of(const ScreenModel& model, WindowSize window);

}  // namespace memora
