#pragma once

#include <optional>
#include <string>

#include "terminal/cell_glyphs.hpp"
#include "terminal/frame.hpp"
#include "terminal/screen_model.hpp"

namespace memora {

// Whether the terminal can shift a band of rows itself (DECSTBM with insert and delete line).
enum class ScrollRegion { none, available };

// The bytes that turn a terminal showing `shown` into one showing `next`; with no shown frame (the
// terminal's content is unknown, or the window, the width or the notice changed) the screen is
// cleared and painted whole. Only glyphs that differ are sent, each placed by absolute cursor
// positioning where it does not follow on from the glyph before; a glyph of uncertain width has its
// two cells blanked first and the cursor placed explicitly after it, so the next glyph lands in its
// own column whether the terminal drew it one cell wide or two. Content changes are wrapped in
// synchronized output (DEC mode 2026), with the cursor hidden while they are drawn. Nothing
// changed gives nothing; a moved cursor gives one cursor positioning. Where the terminal has a
// scroll region and next holds a band of shown's rows shifted up or down (a list scrolled by a
// row), the terminal shifts them itself when that takes fewer bytes than drawing them anew.
std::string frame_difference(const std::optional<Frame>& shown, const Frame& next,
                             TerminalCharset charset,
                             ScrollRegion scroll_region = ScrollRegion::none);

// Keeps the frame last sent to the terminal and sends only what has changed since.
class Renderer {
 public:
  explicit Renderer(TerminalCharset charset, ScrollRegion scroll_region = ScrollRegion::none)
      : charset_(charset), scroll_region_(scroll_region) {}

  // The bytes that bring the terminal to the model's present state in a window of this size.
  std::string draw(const ScreenModel& model, WindowSize window);
  // The terminal's content is unknown (resumed, resized): the next draw paints it whole.
  void forget_screen() { shown_.reset(); }

 private:
  TerminalCharset charset_;
  ScrollRegion scroll_region_;
  std::optional<Frame> shown_;
};

}  // namespace memora
