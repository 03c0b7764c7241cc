#pragma once

#include "terminal/console_width.hpp"

namespace memora {

// The columns the screens are laid out by. Frame lines are as wide as the console, 80 bytes; the
// frames of the file selection, the question list and the viewer put their right edge one past
// the last column, where the single byte printed makes the output layer break the line at once.
inline constexpr int kRightEdgeColumn = kConsoleColumns;
// The loading indicator, on the status row of the question list and the viewer.
inline constexpr int kIndicatorColumn = 45;

}  // namespace memora
