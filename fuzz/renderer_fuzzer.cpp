// Fuzzes the console model together with the renderer: console bytes make a shown frame and a
// next frame (one model at two moments, or two models), and a test terminal that was painted the
// shown frame and then sent frame_difference(shown, next) must hold exactly what a terminal
// painted the next frame whole holds. That terminal in turn must show every character of the
// model in the model's column, for either width of the ambiguous characters and for Shift-JIS
// passed through, with no raw control byte reaching it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "encoding/cp932.hpp"
#include "fuzz_support.hpp"
#include "terminal/control_picture.hpp"
#include "terminal/frame.hpp"
#include "terminal/renderer.hpp"
#include "terminal/screen_model.hpp"
#include "terminal/terminal_emulator.hpp"

namespace memora::fuzzing {
namespace {

using testing::TerminalEmulator;

// The usual window, a larger one, one too low for a full screen and one too narrow.
constexpr std::array<WindowSize, 4> kWindows = {{{25, 80}, {40, 120}, {12, 80}, {20, 60}}};

struct Terminal {
  TerminalCharset charset;
  int ambiguous_width;
  WindowSize window;

  TerminalEmulator make() const {
    return TerminalEmulator(window.rows, window.columns, ambiguous_width,
                            charset == TerminalCharset::utf8
                                ? TerminalEmulator::Charset::utf8
                                : TerminalEmulator::Charset::shift_jis);
  }
};

// What each character of the model is as text on the terminal: UTF-8, or the bytes themselves
// on a Shift-JIS one; a text's control byte as its control picture on a UTF-8 terminal; "?" (the
// neutral cell) for any other single byte that forms no printable character, nothing for a pair
// that forms none. Decoded once, as decoding goes through iconv.
class ExpectedTexts {
 public:
  explicit ExpectedTexts(TerminalCharset charset) {
    for (int byte = 0; byte < 256; ++byte) {
      char value = static_cast<char>(byte);
      bool printable = (byte >= 0x20 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xDF);
      std::optional<std::string> decoded = decode_cp932_character(std::string_view(&value, 1));
      bool utf8 = charset == TerminalCharset::utf8;
      singles_[byte] = utf8 && is_control_byte(static_cast<unsigned char>(byte))
                           ? control_picture(static_cast<unsigned char>(byte))
                       : !printable || !decoded ? "?"
                       : utf8                   ? *decoded
                                                : std::string(1, value);
    }
    for (int lead = 0; lead < 256; ++lead) {
      if (!is_cp932_lead_byte(static_cast<unsigned char>(lead))) continue;
      for (int trail = 0; trail < 256; ++trail) {
        const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
        std::optional<std::string> decoded = decode_cp932_character(pair);
        if (!decoded || is_control(*decoded)) continue;
        pairs_[static_cast<std::size_t>(lead * 256 + trail)] =
            charset == TerminalCharset::utf8 ? *decoded : pair;
      }
    }
  }

  static const ExpectedTexts& of(TerminalCharset charset) {
    static const ExpectedTexts utf8(TerminalCharset::utf8);
    static const ExpectedTexts shift_jis(TerminalCharset::shift_jis);
    return charset == TerminalCharset::utf8 ? utf8 : shift_jis;
  }
  const std::string& single(char byte) const { return singles_[static_cast<unsigned char>(byte)]; }
  const std::optional<std::string>& pair(char lead, char trail) const {
    return pairs_[static_cast<unsigned char>(lead) * 256u + static_cast<unsigned char>(trail)];
  }

 private:
  // A C0 or C1 control, or DEL, as UTF-8.
  static bool is_control(const std::string& utf8) {
    auto first = static_cast<unsigned char>(utf8[0]);
    auto second = utf8.size() > 1 ? static_cast<unsigned char>(utf8[1]) : 0;
    return first < 0x20 || first == 0x7F || (first == 0xC2 && second < 0xA0);
  }

  std::array<std::string, 256> singles_;
  std::vector<std::optional<std::string>> pairs_ =
      std::vector<std::optional<std::string>>(256 * 256);
};

// Builds the message only for a failure: the checks run for every cell of every input.
void require_cell(const TerminalEmulator& term, int row, int column, bool holds,
                  std::string_view what) {
  if (holds) return;
  fail(std::string(what) + " at row " + std::to_string(row) + " column " + std::to_string(column) +
       ": the terminal has \"" + term.cell(row, column) + "\"");
}

void require_cell_is(const TerminalEmulator& term, int row, int column,
                     const std::string& expected) {
  if (term.cell(row, column) != expected) {
    require_cell(term, row, column, false, "expected \"" + expected + "\"");
  }
}

// Each character of the frame's rows starts in its model column; the second cell of a double-
// byte character holds nothing of its own; a character cut by the window's edge is a blank.
void require_frame_shown(const Frame& frame, const TerminalEmulator& term, const Terminal& kind) {
  const ExpectedTexts& texts = ExpectedTexts::of(kind.charset);
  int columns = frame.visible_columns();
  for (std::size_t r = 0; r < frame.rows.size(); ++r) {
    int row = static_cast<int>(r);
    std::string_view cells = frame.rows[r];
    for (int c = 0; c < columns; ++c) {
      static const std::optional<std::string> kNoPair;
      const std::optional<std::string>& pair =
          c + 1 < frame.columns ? texts.pair(cells[c], cells[c + 1]) : kNoPair;
      if (!pair) {
        require_cell_is(term, row, c, texts.single(cells[c]));
        continue;
      }
      if (c + 1 >= columns) {
        require_cell(term, row, c, term.cell(row, c) == " ", "a cut character must be blank");
        break;
      }
      require_cell_is(term, row, c, *pair);
      const std::string& second = term.cell(row, c + 1);
      bool may_be_narrow = kind.charset == TerminalCharset::utf8 && kind.ambiguous_width == 1;
      require_cell(term, row, c + 1, second.empty() || (may_be_narrow && second == " "),
                   "the second cell of a character");
      ++c;
    }
    for (int c = columns; c < kind.window.columns; ++c) {
      require_cell(term, row, c, term.cell(row, c) == " ", "right of the screen must be blank");
    }
  }
  for (int row = static_cast<int>(frame.rows.size()); row < kind.window.rows; ++row) {
    bool notice_row = !frame.notice.empty() && row == kind.window.rows - 1;
    std::string expected =
        notice_row ? frame.notice.substr(0, static_cast<std::size_t>(kind.window.columns)) : "";
    while (!expected.empty() && expected.back() == ' ') expected.pop_back();
    if (term.row_text(row) != expected) fail("row " + std::to_string(row) + " below the screen");
  }
  require(term.cursor_row() == frame.cursor_row && term.cursor_column() == frame.cursor_column,
          "cursor");
  require(term.stray_controls() == 0, "a raw control byte reached the terminal");
}

}  // namespace
}  // namespace memora::fuzzing

// Input: an options byte (charset, ambiguous width, one model or two, window, whether each
// frame's bytes are the console stream or text, and whether the terminal has a scroll region that
// the difference may shift rows with), a byte that says where the shown frame's bytes
// end (and, when odd in a window wider than 80 columns, that the models are as wide as the
// window), then the console bytes. Text puts its control bytes into cells as placeholders.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace memora;
  using fuzzing::require;
  if (size < 2) return 0;
  const fuzzing::Terminal kind{data[0] & 1 ? TerminalCharset::shift_jis : TerminalCharset::utf8,
                               data[0] & 2 ? 2 : 1,
                               fuzzing::kWindows[(data[0] >> 3) % fuzzing::kWindows.size()]};
  bool one_model = (data[0] & 4) == 0;
  std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  std::size_t split = bytes.size() * data[1] / 255;

  auto feed = [](ScreenModel& model, std::string_view part, bool as_text) {
    if (as_text) {
      model.write_text(part);
    } else {
      model.write(part);
    }
  };
  const int model_columns = kind.window.columns > ScreenModel::kDefaultColumns && (data[1] & 1)
                                ? kind.window.columns
                                : ScreenModel::kDefaultColumns;
  ScreenModel first(model_columns);
  feed(first, bytes.substr(0, split), (data[0] & 0x20) != 0);
  const Frame shown = frame_of(first, kind.window);
  ScreenModel second(model_columns);
  ScreenModel& later = one_model ? first : second;
  feed(later, bytes.substr(split), (data[0] & 0x40) != 0);
  const Frame next = frame_of(later, kind.window);

  testing::TerminalEmulator incremental = kind.make();
  incremental.feed(frame_difference(std::nullopt, shown, kind.charset));
  fuzzing::require_frame_shown(shown, incremental, kind);
  const ScrollRegion scroll_region = data[0] & 0x80 ? ScrollRegion::available : ScrollRegion::none;
  std::string difference = frame_difference(shown, next, kind.charset, scroll_region);
  require(shown != next || difference.empty(), "an unchanged frame sent bytes");
  incremental.feed(difference);

  testing::TerminalEmulator whole = kind.make();
  whole.feed(frame_difference(std::nullopt, next, kind.charset));
  fuzzing::require_frame_shown(next, whole, kind);
  require(incremental == whole, "the difference left the terminal unlike a whole paint");
  require(incremental.stray_controls() == 0, "a raw control byte reached the terminal");
  return 0;
}
