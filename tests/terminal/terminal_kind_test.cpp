/*
 * Pins how scroll_region_of_term sorts TERM names: known names pass, also with suffixes such as
 * -256color, while the empty name, unknown names and lookalikes such as xtermish or stx give
 * ScrollRegion::none.
 */
#include "terminal/terminal_kind.hpp"

#include <gtest/gtest.h>

namespace memora {
namespace {

TEST(TerminalKind, ScrollRegionsAreUsedOnlyOnTerminalsKnownToHaveThem) {
  for (const char* term : {"xterm", "xterm-256color", "xterm-kitty", "tmux-256color", "screen",
                           "screen.xterm-256color", "linux", "rxvt-unicode-256color", "vt100",
                           "st-256color", "foot", "alacritty"}) {
    EXPECT_EQ(scroll_region_of_term(term), ScrollRegion::available) << term;
  }
  for (const char* term :
       {"", "dumb", "unknown", "vt52", "ansi", "cons25", "xtermish", "stx", "emacs", "sun"}) {
    EXPECT_EQ(scroll_region_of_term(term), ScrollRegion::none) << term;
  }
}

}  // namespace
}  // namespace memora
