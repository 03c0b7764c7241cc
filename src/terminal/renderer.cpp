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

std::vector<Glyph> blank_row_glyphs(TerminalCharset charset) {
  return row_glyphs(std::string(ScreenModel::kColumns, ' '), charset);
}

void draw_row(FrameWriter& writer, int row, const std::vector<Glyph>& before,
              const std::vector<Glyph>& after, int columns) {
  // The glyph that started at each column in the shown row.
  std::vector<const Glyph*> shown_at(ScreenModel::kColumns, nullptr);
  for (const Glyph& glyph : before) shown_at[static_cast<std::size_t>(glyph.column)] = &glyph;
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

}  // namespace

std::string frame_difference(const std::optional<Frame>& shown_frame, const Frame& next,
                             TerminalCharset charset) {
  std::optional<Frame> shown = shown_frame;
  if (shown && (shown->window != next.window || shown->notice != next.notice ||
                shown->rows.size() != next.rows.size())) {
    shown.reset();
  }
  std::string body;
  FrameWriter writer(body);
  if (!shown) body += kClearScreen;
  const std::vector<Glyph> blank = blank_row_glyphs(charset);
  int columns = next.visible_columns();
  for (std::size_t row = 0; row < next.rows.size(); ++row) {
    if (shown && shown->rows[row] == next.rows[row]) continue;
    draw_row(writer, static_cast<int>(row), shown ? row_glyphs(shown->rows[row], charset) : blank,
             row_glyphs(next.rows[row], charset), columns);
  }
  if (!shown && !next.notice.empty() && next.window.rows > 0) {
    writer.move_to(next.window.rows - 1, 0);
    std::string notice = next.notice.substr(0, static_cast<std::size_t>(next.window.columns));
    body += kReverse;
    writer.text(notice, static_cast<int>(notice.size()));
    body += kNormal;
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
  std::string bytes = frame_difference(shown_, next, charset_);
  shown_ = std::move(next);
  return bytes;
}

}  // namespace memora
