#pragma once

namespace memora {

// The console MEMORA's screens are laid out for is 80 columns wide, every column a byte: the
// output layer breaks a line there, the screen model holds that many cells a row unless a tool
// asks for a wider one, and a window of unknown size is taken to be that wide.
inline constexpr int kConsoleColumns = 80;

}  // namespace memora
