#include "terminal/renderer.hpp"

#include <vector>

namespace memora {

namespace {

constexpr std::string_view kBeginUpdate = "\x1b[?2026h\x1b[?25l";
constexpr std::string_view kEndUpdate = "\x1b[?25h\x1b[?2026l";
constexpr std::string_view kClearScreen = "\x1b[0m\x1b[H\x1b[2J";
constexpr std::string_view kReverse = "\x1b[7m";
constexpr std::string_view kNormal = "\x1b[27m";

// Collects the drawing commands of one frame and knows where the terminal's cursor is.
class FrameWriter {
 public:
  explicit FrameWriter(std::string& out) : out_(out) {}

  void move_to(int row, int column) {
    if (row == row_ && column == column_) return;
    out_ += "\x1b[";
    out_ += std::to_string(row + 1);
    out_ += ';';
    out_ += std::to_string(column + 1);
    out_ += 'H';
    row_ = row;
    column_ = column;
  }
  void glyph(int row, const Glyph& glyph) {
    move_to(row, glyph.column);
    if (glyph.width_uncertain) {
      // Blank both cells, draw, then say where the next cell is: right for either width.
      out_ += "\x1b[2X";
      out_ += glyph.text;
      column_ = -1;
      move_to(row, glyph.column + 2);
    } else {
      out_ += glyph.text;
      column_ += glyph.width;
    }
  }
  void blank(int row, int column) {
    move_to(row, column);
    out_ += ' ';
    ++column_;
  }
  void text(std::string_view bytes, int width) {
    out_ += bytes;
    column_ += width;
  }

 private:
  std::string& out_;
  int row_ = -1;
  int column_ = -1;
};

std::vector<Glyph> blank_row_glyphs(int columns, TerminalCharset charset) {
  return row_glyphs(std::string(static_cast<std::size_t>(columns), ' '), charset);
}

void draw_row(FrameWriter& writer, int row, const std::vector<Glyph>& before,
              const std::vector<Glyph>& after, int columns) {
  // The glyph that started at each column in the shown row.
  std::vector<const Glyph*> shown_at(static_cast<std::size_t>(columns), nullptr);
  for (const Glyph& glyph : before) {
    if (glyph.column < columns) shown_at[static_cast<std::size_t>(glyph.column)] = &glyph;
  }
  for (const Glyph& glyph : after) {
    if (glyph.column >= columns) break;
    const Glyph* old = shown_at[static_cast<std::size_t>(glyph.column)];
    if (old && old->width == glyph.width && old->text == glyph.text) continue;
    if (glyph.column + glyph.width > columns) {
      writer.blank(row, glyph.column);  // half a character does not fit the window
    } else {
      writer.glyph(row, glyph);
    }
  }
}

// Draws the rows of next that differ from rows (the terminal's rows; blank when there are none).
void draw_changed_rows(FrameWriter& writer, const std::vector<std::string>* rows, const Frame& next,
                       TerminalCharset charset) {
  const std::vector<Glyph> blank = blank_row_glyphs(next.columns, charset);
  const int columns = next.visible_columns();
  for (std::size_t row = 0; row < next.rows.size(); ++row) {
    if (rows && (*rows)[row] == next.rows[row]) continue;
    draw_row(writer, static_cast<int>(row), rows ? row_glyphs((*rows)[row], charset) : blank,
             row_glyphs(next.rows[row], charset), columns);
  }
}

// Rows top to bottom of the terminal (its scroll region) moved up by `by` rows, or down when it is
// negative: the terminal does that itself, and the rows it uncovers are blank.
struct RowShift {
  int top = 0;
  int bottom = 0;
  int by = 0;
};

// The shift that leaves the most rows of next in place that are not there yet: the longest run of
// rows of next that are rows of shown, all shifted by the same rows. Nothing when no shift helps.
std::optional<RowShift> best_row_shift(const std::vector<std::string>& shown,
                                       const std::vector<std::string>& next) {
  const int rows = static_cast<int>(next.size());
  std::optional<RowShift> best;
  int best_gain = 0;
  for (int by = 1 - rows; by < rows; ++by) {
    if (by == 0) continue;
    int run_start = -1;
    int gain = 0;
    for (int row = 0; row <= rows; ++row) {
      const int from = row + by;
      const auto at = [](const std::vector<std::string>& rows_of, int r) -> const std::string& {
        return rows_of[static_cast<std::size_t>(r)];
      };
      if (row < rows && from >= 0 && from < rows && at(next, row) == at(shown, from)) {
        if (run_start < 0) {
          run_start = row;
          gain = 0;
        }
        if (at(next, row) != at(shown, row)) ++gain;
        continue;
      }
      if (run_start >= 0 && gain > best_gain) {
        best_gain = gain;
        best =
            by > 0 ? RowShift{run_start, row - 1 + by, by} : RowShift{run_start + by, row - 1, by};
      }
      run_start = -1;
    }
  }
  return best;
}

// The terminal's rows after the shift.
std::vector<std::string> shifted_rows(const std::vector<std::string>& rows, const RowShift& shift,
                                      int columns) {
  const std::string blank(static_cast<std::size_t>(columns), ' ');
  std::vector<std::string> shifted = rows;
  for (int row = shift.top; row <= shift.bottom; ++row) {
    const int from = row + shift.by;
    shifted[static_cast<std::size_t>(row)] =
        from >= shift.top && from <= shift.bottom ? rows[static_cast<std::size_t>(from)] : blank;
  }
  return shifted;
}

// Sets the scroll region, deletes (or inserts) lines at its top and sets the region back to the
// whole screen, which leaves the cursor at the top-left corner.
std::string shift_commands(const RowShift& shift) {
  const int lines = shift.by > 0 ? shift.by : -shift.by;
  return "\x1b[" + std::to_string(shift.top + 1) + ";" + std::to_string(shift.bottom + 1) + "r" +
         "\x1b[" + std::to_string(shift.top + 1) + ";1H" + "\x1b[" + std::to_string(lines) +
         (shift.by > 0 ? "M" : "L") + "\x1b[r";
}

// The drawing commands from a shown frame to next: the changed rows drawn over what is shown, or,
// where the terminal has a scroll region and that is shorter, the shown rows shifted first.
std::string changed_rows_body(const Frame& shown, const Frame& next, TerminalCharset charset,
                              ScrollRegion scroll_region) {
  std::string body;
  FrameWriter writer(body);
  draw_changed_rows(writer, &shown.rows, next, charset);
  if (scroll_region == ScrollRegion::none || body.empty()) return body;
  const std::optional<RowShift> shift = best_row_shift(shown.rows, next.rows);
  if (!shift) return body;
  std::string scrolled = shift_commands(*shift);
  // The cursor is taken as unknown after the shift: the first glyph drawn places it.
  FrameWriter after_shift(scrolled);
  const std::vector<std::string> rows = shifted_rows(shown.rows, *shift, next.columns);
  draw_changed_rows(after_shift, &rows, next, charset);
  return scrolled.size() < body.size() ? scrolled : body;
}

}  // namespace

std::string frame_difference(const std::optional<Frame>& shown_frame, const Frame& next,
                             TerminalCharset charset, ScrollRegion scroll_region) {
  std::optional<Frame> shown = shown_frame;
  if (shown && (shown->window != next.window || shown->columns != next.columns ||
                shown->notice != next.notice || shown->rows.size() != next.rows.size())) {
    shown.reset();
  }
  std::string body;
  if (shown) {
    body = changed_rows_body(*shown, next, charset, scroll_region);
  } else {
    body += kClearScreen;
    FrameWriter writer(body);
    draw_changed_rows(writer, nullptr, next, charset);
    if (!next.notice.empty() && next.window.rows > 0) {
      writer.move_to(next.window.rows - 1, 0);
      std::string notice = next.notice.substr(0, static_cast<std::size_t>(next.window.columns));
      body += kReverse;
      writer.text(notice, static_cast<int>(notice.size()));
      body += kNormal;
    }
  }
  std::string out;
  if (!body.empty()) {
    out += kBeginUpdate;
    out += body;
  }
  if (!shown || !body.empty() || shown->cursor_row != next.cursor_row ||
      shown->cursor_column != next.cursor_column) {
    FrameWriter cursor(out);
    cursor.move_to(next.cursor_row, next.cursor_column);
  }
  if (!body.empty()) out += kEndUpdate;
  return out;
}

std::string Renderer::draw(const ScreenModel& model, WindowSize window) {
  Frame next = frame_of(model, window);
  if (shown_ && *shown_ == next) return {};
  std::string bytes = frame_difference(shown_, next, charset_, scroll_region_);
  shown_ = std::move(next);
  return bytes;
}

}  // namespace memora
