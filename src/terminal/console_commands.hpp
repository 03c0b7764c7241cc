#pragma once

#include <string>
#include <string_view>

namespace memora {

// The console's two commands, the only control sequences of its byte stream besides the line
// ends: memora's output layer and memora-study's screen write them, the screen model reads them.
inline constexpr std::string_view kClearScreen = "\x1b[2J";

// Puts the cursor at row and column, counted from 0: decimal without leading zeros, ESC [ 1 ; 1 H
// for the top-left corner.
inline std::string cursor_to(int row, int column) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

}  // namespace memora
