#include "terminal/terminal_kind.hpp"

#include <array>
#include <cstdlib>

namespace memora {

namespace {

// Names that begin a TERM value of such a terminal: "xterm-256color", "screen.xterm-256color",
// "tmux-256color" and "rxvt-unicode" take the name of the terminal they follow.
constexpr std::array<std::string_view, 16> kScrollingTerminals = {
    "xterm", "tmux",  "screen",  "linux", "rxvt",      "vt100", "vt102", "vt220",
    "vte",   "gnome", "konsole", "kitty", "alacritty", "foot",  "st",    "putty"};

}  // namespace

ScrollRegion scroll_region_of_term(std::string_view term) {
  for (std::string_view name : kScrollingTerminals) {
    if (term.substr(0, name.size()) != name) continue;
    // The whole name, or the name and a variant after "-" or ".".
    if (term.size() == name.size() || term[name.size()] == '-' || term[name.size()] == '.') {
      return ScrollRegion::available;
    }
  }
  return ScrollRegion::none;
}

ScrollRegion user_terminal_scroll_region() {
  const char* term = std::getenv("TERM");
  return term ? scroll_region_of_term(term) : ScrollRegion::none;
}

}  // namespace memora
