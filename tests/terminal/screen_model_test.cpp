/*
 * Checks the screen model, which turns a console byte stream into rows of cells and a cursor.
 * write() obeys line ends, backspace, clear and locate, while write_text() puts every byte into a
 * cell and obeys none of them. Positions are one-based in the stream and zero-based in the model,
 * and the cursor is held inside the screen instead of wrapping or scrolling.
 */
#include "terminal/screen_model.hpp"

#include <gtest/gtest.h>

namespace memora {
namespace {

struct Case {
  const char* what;
  std::string stream;
  int row;
  std::string text;
  int cursor_row;
  int cursor_column;
};

TEST(ScreenModel, InterpretsTheConsoleStream) {
  const std::string kanji = "\x8a\xbf";  // 漢
  // At the right edge a byte replaces the last cell: after a locate to column 79, 'a' goes to
  // index 78, 'b' to 79 and 'c' over the 'b', leaving "ac" with the cursor at 79. A line feed
  // alone keeps the column, so in the last case 'b' lands at index 1 of the next row.
  for (const Case& c : {
           Case{"text at the cursor", "ab", 0, "ab", 0, 2},
           Case{"locate is one-based", "\x1b[3;5Hx", 2, "    x", 2, 5},
           Case{"CR LF", "ab\r\ncd", 1, "cd", 1, 2},
           Case{"backspace", "abc\b\bX", 0, "aXc", 0, 2},
           Case{"clear", "junk\x1b[2Jok", 0, "ok", 0, 2},
           Case{"column 81 lands on the last column", "\x1b[1;81H|", 0, std::string(79, ' ') + "|",
                0, 79},
           Case{"no wrap at the right edge", "\x1b[1;79Habc", 0, std::string(78, ' ') + "ac", 0,
                79},
           Case{"a double-byte character over two cells", kanji + "a", 0, "漢a", 0, 3},
           Case{"half-width katakana and the middle dot", "\xcc\xa7\xb2\xd9\xa5", 0, "ﾌｧｲﾙ･", 0, 5},
           Case{"other sequences are swallowed whole", "a\x1b[?25lb\x1b[1mc", 0, "abc", 0, 3},
           Case{"a private locate moves nothing", "ab\x1b[?5;5Hc", 0, "abc", 0, 3},
           Case{"a control byte ends a sequence", "a\x1b[12\nb", 1, " b", 1, 2},
       }) {
    ScreenModel model;
    model.write(c.stream);
    EXPECT_EQ(model.row_text(c.row), c.text) << c.what;
    EXPECT_EQ(model.cursor_row(), c.cursor_row) << c.what;
    EXPECT_EQ(model.cursor_column(), c.cursor_column) << c.what;
  }
}

// A wider model has its right edge at its own last column, and its rows are that many cells.
TEST(ScreenModel, AWiderModelEndsAtItsOwnLastColumn) {
  ScreenModel model(120);
  EXPECT_EQ(model.columns(), 120);
  // Column 81 is an ordinary cell here, while column 200 is held to the last one, index 119.
  model.write("\x1b[1;81Hpast 80\x1b[2;200H|");
  model.write("\x1b[3;119H");
  model.write_text("abc");
  // row_bytes() gives the full width with its blanks; row_text() leaves the trailing blanks out.
  EXPECT_EQ(model.row_bytes(0).size(), 120u);
  EXPECT_EQ(model.row_text(0), std::string(80, ' ') + "past 80");
  EXPECT_EQ(model.row_text(1), std::string(119, ' ') + "|");
  EXPECT_EQ(model.row_text(2), std::string(118, ' ') + "ac");
  EXPECT_EQ(model.cursor_column(), 119);
  model.write("\x1b[2J");
  EXPECT_EQ(model.row_bytes(0), std::string(120, ' '));
}

// Text is characters only: every byte of it takes a cell, a control byte as its placeholder, and
// nothing in it moves the cursor but by its one cell or clears anything.
TEST(ScreenModel, TextTakesOneCellPerByteAndCommandsNothing) {
  struct Case {
    const char* what;
    std::string text;
    std::string row;
    int cursor_column;
  };
  // The cursor column counts the bytes: "a", ESC and "[2J" make 5, ESC and "[5;5H" make 11, and
  // "b" makes 12.
  for (const Case& c : {
           Case{"a clear and a locate", "a\x1b[2J\x1b[5;5Hb", "a␛[2J␛[5;5Hb", 12},
           Case{"line ends and a backspace", "a\r\n\bb", "a␍␊␈b", 5},
           Case{"NUL, BEL, DEL", std::string("\0\a\x7f", 3), "␀␇␡", 3},
           Case{"a kanji beside a placeholder", "\x1b\x8a\xbf", "␛漢", 3},
           Case{"no wrap at the right edge", std::string(78, ' ') + "\x1b\x1bx",
                std::string(78, ' ') + "␛x", 79},
       }) {
    ScreenModel model;
    // The "top" on row 0 is a witness: a clear obeyed from within the text would wipe it.
    model.write("top\x1b[2;1H");
    model.write_text(c.text);
    EXPECT_EQ(model.row_text(0), "top") << c.what;
    EXPECT_EQ(model.row_text(1), c.row) << c.what;
    EXPECT_EQ(model.cursor_row(), 1) << c.what;
    EXPECT_EQ(model.cursor_column(), c.cursor_column) << c.what;
  }
}

TEST(ScreenModel, LineEndsBelowTheLastRowNeverScroll) {
  ScreenModel model;
  model.write("top");
  // Row 100 is held to the last row, and the three line ends leave the cursor there without
  // pushing "top" off the screen.
  model.write("\x1b[100;1Hbottom\r\n\r\n\r\n");
  EXPECT_EQ(model.row_text(0), "top");
  EXPECT_EQ(model.row_text(ScreenModel::kRows - 1), "bottom");
  EXPECT_EQ(model.cursor_row(), ScreenModel::kRows - 1);
}

// The model has to keep a half-read sequence between calls; otherwise "2;" and "3H" would be shown
// as characters.
TEST(ScreenModel, SequencesMaySpanWrites) {
  ScreenModel model;
  model.write("\x1b[");
  model.write("2;");
  model.write("3Hz");
  EXPECT_EQ(model.row_text(1), "  z");
}

}  // namespace
}  // namespace memora
