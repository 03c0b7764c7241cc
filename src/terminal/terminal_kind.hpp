#pragma once

#include <string_view>

#include "terminal/renderer.hpp"

namespace memora {

// Whether the terminal a TERM name stands for shifts a band of rows itself (a scroll region set
// with DECSTBM, lines inserted and deleted with IL and DL): xterm and the terminals that follow it
// (rxvt, VTE's, konsole, kitty, alacritty, foot, st, PuTTY), the DEC VT100 family it follows,
// tmux, GNU screen and the Linux console. Any other name, or none, gets frames drawn without it.
ScrollRegion scroll_region_of_term(std::string_view term);

// The same for the terminal named by the environment's TERM.
ScrollRegion user_terminal_scroll_region();

}  // namespace memora
