#include "terminal/renderer.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "encoding/cp932.hpp"
#include "terminal/control_picture.hpp"
#include "terminal/output_layer.hpp"
#include "terminal/screen_model.hpp"
#include "terminal/terminal_emulator.hpp"

namespace memora {
namespace {

using testing::TerminalEmulator;

constexpr WindowSize kWindow{25, 80};

// A screen like the DATA file selection: frame lines, a right edge at column 80, and the
// characters whose width terminals disagree on (arrows, stars, circled digits, Greek).
void draw_sample_screen(ScreenModel& model) {
  OutputLayer out(model);
  out.clear_screen();
  out.print_at(0, 0,
               utf8_to_cp932("*************** データファイルを選択して、番号を入力して下さい。 "
                             "***************"));
  out.print_at(1, 1, utf8_to_cp932(" 1#0001 ★☆○● ①Ⅱ αβ ｶﾀｶﾅ･ 漢字"));
  out.print_at(1, 0, "*");
  out.print_at(1, 80, "*");
  out.print_at(2, 0, std::string(80, '*'));
  out.print_at(2, 8, utf8_to_cp932(" ←/V=前の頁へ **↑/B=前の行へ "));
  out.print_at(2, 41, utf8_to_cp932("↓/N=次の行へ ** →/M=次の頁へ "));
  out.print_at(3, 0, utf8_to_cp932("* ファイル番号 ＝ "));
  out.print_at(3, 80, "*");
  out.locate(3, 18);
}

// Checks that every character of the model starts in the terminal at the model's column.
void expect_characters_in_their_columns(const ScreenModel& model, const TerminalEmulator& term,
                                        int rows) {
  for (int row = 0; row < rows; ++row) {
    std::string_view cells = model.row_bytes(row);
    for (std::size_t c = 0; c < cells.size(); ++c) {
      std::optional<std::string> pair;
      if (is_cp932_lead_byte(static_cast<unsigned char>(cells[c])) && c + 1 < cells.size()) {
        pair = decode_cp932_character(cells.substr(c, 2));
      }
      auto byte = static_cast<unsigned char>(cells[c]);
      bool printable = (byte >= 0x20 && byte < 0x7F) || (byte >= 0xA1 && byte <= 0xDF);
      // A control byte shows as its picture; any other byte that forms no character as a
      // neutral "?"; either takes one cell.
      std::string expected = pair                    ? *pair
                             : printable             ? *decode_cp932_character(cells.substr(c, 1))
                             : is_control_byte(byte) ? control_picture(byte)
                                                     : "?";
      EXPECT_EQ(term.cell(row, static_cast<int>(c)), expected) << "row " << row << " column " << c;
      if (pair) ++c;
    }
  }
}

TEST(Renderer, KeepsEveryCharacterInItsColumnsWhateverWidthAmbiguousOnesGet) {
  ScreenModel model;
  draw_sample_screen(model);
  for (int ambiguous_width : {1, 2}) {
    Renderer renderer(TerminalCharset::utf8);
    TerminalEmulator term(25, 80, ambiguous_width);
    term.feed(renderer.draw(model, kWindow));
    expect_characters_in_their_columns(model, term, 4);
    EXPECT_EQ(term.cell(1, 79), "*") << ambiguous_width;
    EXPECT_EQ(term.cursor_row(), 3);
    EXPECT_EQ(term.cursor_column(), 18);
    if (ambiguous_width == 2) {
      for (int row = 0; row < 4; ++row) EXPECT_EQ(term.row_text(row), model.row_text(row));
    }
  }
}

TEST(Renderer, ShowsBytesThatFormNoCharacterAsNeutralCellsAndSendsNoRawControls) {
  ScreenModel model;
  // 0x80, 0xFF, a lead byte before a blank, and a lead byte cut off at the right edge.
  model.write("A\x80\xff\x82 B\x07\x1b[1;80H\x88");
  // A text's control bytes, ESC, DEL, BS and SOH, each a placeholder in its cell.
  model.write("\x1b[2;1H");
  model.write_text("\x1b[2J\x7f\b\x01|");
  struct Case {
    TerminalCharset charset;
    TerminalEmulator::Charset terminal;
    const char* placeholders;
  };
  for (const Case& c :
       {Case{TerminalCharset::utf8, TerminalEmulator::Charset::utf8, "␛[2J␡␈␁|"},
        Case{TerminalCharset::shift_jis, TerminalEmulator::Charset::shift_jis, "?[2J???|"}}) {
    Renderer renderer(c.charset);
    std::string bytes = renderer.draw(model, kWindow);
    for (char byte : bytes) {
      if (static_cast<unsigned char>(byte) < 0x20) {
        EXPECT_EQ(byte, '\x1b');
      }
    }
    TerminalEmulator term(25, 80, 2, c.terminal);
    term.feed(bytes);
    EXPECT_EQ(term.stray_controls(), 0);
    EXPECT_EQ(term.row_text(0).substr(0, 6), "A??? B");
    EXPECT_EQ(term.cell(0, 5), "B");
    EXPECT_EQ(term.cell(0, 79), "?");
    EXPECT_EQ(term.row_text(1), c.placeholders);
    EXPECT_EQ(term.cell(1, 7), "|");
  }
}

TEST(Renderer, ChangesSentOneAfterAnotherShowWhatAFullPaintShows) {
  const std::vector<std::string> pieces = {"plain text",
                                           utf8_to_cp932("日本語の文"),
                                           utf8_to_cp932("←↑↓→★"),
                                           utf8_to_cp932("ｶﾀｶﾅ"),
                                           "\x83",
                                           "\x83\x65",
                                           "\xff\x80",
                                           "  ",
                                           "*",
                                           "\x1b[2J\b\x7f",
                                           utf8_to_cp932("①ａ")};
  // Rows of a list that a band of the screen shows from a moving first row, so that frames hold
  // rows of the frame before shifted up or down.
  std::vector<std::string> list_rows;
  for (int n = 0; n < 60; ++n) {
    list_rows.push_back(std::to_string(n) + pieces[static_cast<std::size_t>(n) % pieces.size()]);
  }
  for (ScrollRegion scroll_region : {ScrollRegion::none, ScrollRegion::available}) {
    for (int ambiguous_width : {1, 2}) {
      std::mt19937 random(20240601);
      ScreenModel model;
      OutputLayer out(model);
      Renderer renderer(TerminalCharset::utf8, scroll_region);
      TerminalEmulator incremental(25, 80, ambiguous_width);
      for (int step = 0; step < 600; ++step) {
        if (random() % 50 == 0) out.clear_screen();
        if (random() % 4 == 0) {
          const int top = static_cast<int>(random() % 12);
          const int bottom = top + 2 + static_cast<int>(random() % 11);
          const int first = static_cast<int>(random() % 30);
          for (int row = top; row <= bottom; ++row) {
            out.locate(row, 0);
            out.print(std::string(80, ' '));
            out.print_at(row, 0, list_rows[static_cast<std::size_t>(first + row - top)]);
          }
        }
        out.locate(static_cast<int>(random() % 25), static_cast<int>(random() % 81));
        out.print(pieces[random() % pieces.size()]);
        if (random() % 3 != 0) continue;  // several changes may make one frame
        incremental.feed(renderer.draw(model, kWindow));
        TerminalEmulator full(25, 80, ambiguous_width);
        full.feed(frame_difference(std::nullopt, frame_of(model, kWindow), TerminalCharset::utf8));
        ASSERT_TRUE(incremental == full)
            << "step " << step << " ambiguous width " << ambiguous_width;
      }
      incremental.feed(renderer.draw(model, kWindow));
      expect_characters_in_their_columns(model, incremental, 25);
    }
  }
}

// A model wider than 80 columns is drawn to its last column: whole, then changed row by row or
// shifted by the terminal's scroll region, always showing what a full paint shows; a window
// narrower than the model says how wide it needs to be, and a model of another width repaints.
TEST(Renderer, DrawsAModelWiderThan80ColumnsToItsLastColumn) {
  constexpr int kWide = 120;
  constexpr WindowSize kWideWindow{40, kWide};
  const std::vector<std::string> pieces = {"plain text",
                                           utf8_to_cp932("日本語の文"),
                                           utf8_to_cp932("←↑↓→★"),
                                           utf8_to_cp932("ｶﾀｶﾅ"),
                                           "\x83",
                                           "  "};
  auto put = [](ScreenModel& model, int row, int column, std::string_view text) {
    model.write("\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H");
    model.write_text(text);
  };
  for (ScrollRegion scroll_region : {ScrollRegion::none, ScrollRegion::available}) {
    for (int ambiguous_width : {1, 2}) {
      SCOPED_TRACE(ambiguous_width);
      ScreenModel model(kWide);
      put(model, 0, 0, "left");
      put(model, 0, 79, utf8_to_cp932("漢字 over column 80"));
      put(model, 0, 118, utf8_to_cp932("端"));
      Renderer renderer(TerminalCharset::utf8, scroll_region);
      TerminalEmulator incremental(40, kWide, ambiguous_width);
      incremental.feed(renderer.draw(model, kWideWindow));
      EXPECT_EQ(incremental.cell(0, 118), "端");
      EXPECT_EQ(incremental.row_text(0), model.row_text(0));
      std::mt19937 random(20261221);
      for (int step = 0; step < 300; ++step) {
        if (random() % 3 == 0) {
          // A band of rows that reach past column 80, shown from another first row.
          const int top = static_cast<int>(random() % 20);
          const int first = static_cast<int>(random() % 20);
          for (int row = top; row < top + 12; ++row) {
            put(model, row, 0, std::string(kWide, ' '));
            put(model, row, 0, std::string(static_cast<std::size_t>(first + row), '.'));
            put(model, row, 90 + (first + row) % 20, pieces[(first + row) % pieces.size()]);
          }
        }
        put(model, static_cast<int>(random() % 40), static_cast<int>(random() % kWide),
            pieces[random() % pieces.size()]);
        incremental.feed(renderer.draw(model, kWideWindow));
        TerminalEmulator full(40, kWide, ambiguous_width);
        full.feed(
            frame_difference(std::nullopt, frame_of(model, kWideWindow), TerminalCharset::utf8));
        ASSERT_TRUE(incremental == full) << "step " << step;
      }
      expect_characters_in_their_columns(model, incremental, 40);
      EXPECT_EQ(incremental.stray_controls(), 0);
    }
  }

  ScreenModel wide(kWide);
  put(wide, 0, 100, "past the narrow window");
  Renderer renderer(TerminalCharset::utf8);
  TerminalEmulator narrow(30, 100, 1);
  narrow.feed(renderer.draw(wide, {30, 100}));
  EXPECT_EQ(narrow.row_text(0), "");
  EXPECT_NE(narrow.row_text(29).find("needs 120x1"), std::string::npos) << narrow.row_text(29);

  // The same window, the model 80 columns again: the wide rows are cleared away.
  TerminalEmulator term(40, kWide, 1);
  term.feed(renderer.draw(wide, kWideWindow));
  EXPECT_EQ(term.cell(0, 100), "p");
  ScreenModel standard;
  put(standard, 0, 0, "eighty");
  term.feed(renderer.draw(standard, kWideWindow));
  EXPECT_EQ(term.row_text(0), "eighty");
}

// A list of 20 rows between a header and a status row, its first row at question `top`, with
// the current question marked.
void draw_list(ScreenModel& model, int top, int current) {
  OutputLayer out(model);
  out.clear_screen();
  out.print_at(0, 0, utf8_to_cp932("******** 問題を選択して下さい ********"));
  for (int row = 1; row <= 20; ++row) {
    const int q = top + row - 1;
    std::string summary;
    for (int i = 0; i < 50; ++i) summary += static_cast<char>('a' + (q * 7 + i * 13) % 26);
    out.print_at(
        row, 0, (q == current ? "[" : " ") + std::to_string(q) + utf8_to_cp932(" 問題 ") + summary);
  }
  out.print_at(21, 0, std::string(80, '*'));
  out.print_at(22, 3, "status " + std::to_string(current));
  out.locate(22, 29);
}

// Where the terminal has a scroll region, a list scrolled by a row takes the terminal's own shift
// and a few rows, not a repaint of every row; the terminal then shows what a full paint shows.
TEST(Renderer, ShiftsAScrolledBandOfRowsWhereTheTerminalHasAScrollRegion) {
  struct Case {
    int top_before, current_before, top_after, current_after;
  };
  for (const Case& c :
       {Case{1, 20, 2, 21}, Case{5, 5, 4, 4}, Case{1, 1, 4, 4}, Case{9, 28, 6, 25}}) {
    SCOPED_TRACE(c.top_after);
    ScreenModel before;
    ScreenModel after;
    draw_list(before, c.top_before, c.current_before);
    draw_list(after, c.top_after, c.current_after);
    const Frame shown = frame_of(before, kWindow);
    const Frame next = frame_of(after, kWindow);
    const std::string repainted = frame_difference(shown, next, TerminalCharset::utf8);
    const std::string shifted =
        frame_difference(shown, next, TerminalCharset::utf8, ScrollRegion::available);
    EXPECT_LT(shifted.size() * 3, repainted.size());
    EXPECT_NE(shifted.find("\x1b[r"), std::string::npos) << "the region is set back";
    TerminalEmulator term(25, 80, 2);
    term.feed(frame_difference(std::nullopt, shown, TerminalCharset::utf8));
    term.feed(shifted);
    TerminalEmulator full(25, 80, 2);
    full.feed(frame_difference(std::nullopt, next, TerminalCharset::utf8));
    EXPECT_TRUE(term == full);
    // A terminal without one is never sent the region's commands.
    EXPECT_EQ(repainted.find("\x1b[r"), std::string::npos);
  }
}

TEST(Renderer, SendsOnlyWhatChanged) {
  ScreenModel model;
  draw_sample_screen(model);
  Renderer renderer(TerminalCharset::utf8);
  renderer.draw(model, kWindow);
  EXPECT_EQ(renderer.draw(model, kWindow), "");
  model.write("\x1b[12;19H");
  EXPECT_EQ(renderer.draw(model, kWindow), "\x1b[12;19H");
  model.write("\x1b[2;4H7");
  std::string one_digit = renderer.draw(model, kWindow);
  EXPECT_LT(one_digit.size(), 50u) << one_digit;
  EXPECT_NE(one_digit.find("\x1b[?2026h"), std::string::npos);
}

TEST(Renderer, SmallWindowShowsTheTopLeftPartAndANotice) {
  ScreenModel model;
  draw_sample_screen(model);
  OutputLayer(model).print_at(24, 0, "bottom row");
  Renderer renderer(TerminalCharset::utf8);
  TerminalEmulator small(20, 60, 1);
  small.feed(renderer.draw(model, {20, 60}));
  EXPECT_EQ(small.row_text(0), "*************** データファイルを選択して、番号を入力して下さ");
  EXPECT_NE(small.row_text(19).find("needs 80x25"), std::string::npos);
  EXPECT_EQ(small.stray_controls(), 0);

  TerminalEmulator large(40, 120, 1);
  large.feed(renderer.draw(model, {40, 120}));
  EXPECT_EQ(large.row_text(24), "bottom row");
  EXPECT_EQ(large.row_text(39), "");
  EXPECT_EQ(large.cell(1, 79), "*");
}

TEST(Renderer, PassesShiftJisThroughToAShiftJisTerminal) {
  ScreenModel model;
  draw_sample_screen(model);
  Renderer renderer(TerminalCharset::shift_jis);
  std::string bytes = renderer.draw(model, kWindow);
  EXPECT_NE(bytes.find(utf8_to_cp932("データファイル")), std::string::npos);
  TerminalEmulator term(25, 80, 2, TerminalEmulator::Charset::shift_jis);
  term.feed(bytes);
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(term.row_text(row),
              std::string(model.row_bytes(row)).substr(0, term.row_text(row).size()));
  }
  EXPECT_EQ(term.cell(1, 79), "*");
}

}  // namespace
}  // namespace memora
