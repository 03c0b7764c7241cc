#include <gtest/gtest.h>

#include "screens/viewer_fixture.hpp"
#include "support/text_difference.hpp"

namespace memora::testing {
namespace {

// The status row as drawn with no conversion running: the prompt, a blank indicator, "|" at the
// right edge (which the console shows in its last column).
const std::string kTitle =
    "+----+ メモラ手帖 MEMORA Ver.3.00 ------------------- +-------+ Esc/E=終了 +---+";

std::string question_rows(int from, int to) {
  std::string rows;
  for (int i = from; i <= to; ++i) rows += "問題 1-" + std::to_string(i) + "\n";
  return rows;
}

std::string answer_rows(int from, int to) {
  std::string rows;
  for (int i = from; i <= to; ++i) rows += "解答 1-" + std::to_string(i) + "\n";
  return rows;
}

std::string blank_rows(int count) {
  return std::string(static_cast<std::size_t>(count), '\n');
}

// One question of 10 question lines and 15 answer lines, viewed on a screen of the given height
// after the given keys.
std::string viewer_screen(int screen_height, const std::vector<std::string>& keys) {
  Scenario s;
  write_deck(s, screen_height, deck_lines({{10, 15}}));
  type_into_viewer(s.keys());
  type_at_waits(s.keys(), keys);
  s.run();
  EXPECT_EQ(s.program().screen, Screen::viewer);
  EXPECT_EQ(s.cursor_row(), screen_height - 2);
  EXPECT_EQ(s.cursor_column(), 31);
  return s.rows(screen_height + 2);
}

TEST(ViewerLayout, TwentyFiveRowsWithTheAnswerHidden) {
  EXPECT_SAME_TEXT(
      viewer_screen(25, {}),
      "+--+ 問題文 +----------------------------------+ ↓=1行下に +--+ →=次頁に +---+\n" +
          question_rows(1, 7) +
          "+------------------------------------------------------------------------------+\n" +
          blank_rows(13) +
          "+--------+ Enter=解答文を表示 +-------+ J=問題選択画面 +--+ F=DATAﾌｧｲﾙ選択 +---+\n" +
          kIdleStatus + "\n" + kTitle + "\n" + blank_rows(2));
}

TEST(ViewerLayout, TwentyRowsWithTheAnswerPaneActive) {
  EXPECT_SAME_TEXT(
      viewer_screen(20, {"\r"}),
      "+--+ 問題文 +---------------------------------+ Tab=問題文移動モードに変更 +---+\n" +
          question_rows(1, 5) +
          "+--+ 解答文 +----------------------------------+ ↓=1行下に +--+ →=次頁に +---+\n" +
          answer_rows(1, 10) +
          "+--------+ Enter=解答文を不表示 +-----+ J=問題選択画面 +--+ F=DATAﾌｧｲﾙ選択 +---+\n" +
          kIdleStatus + "\n" + kTitle + "\n" + blank_rows(2));
}

TEST(ViewerLayout, SixteenRowsWithTheQuestionPaneActive) {
  EXPECT_SAME_TEXT(
      viewer_screen(16, {"\r", "\t"}),
      "+--+ 問題文 +----------------------------------+ ↓=1行下に +--+ →=次頁に +---+\n" +
          question_rows(1, 5) +
          "+--+ 解答文 +---------------------------------+ Tab=解答文移動モードに変更 +---+\n" +
          answer_rows(1, 6) +
          "+--------+ Enter=解答文を不表示 +-----+ J=問題選択画面 +--+ F=DATAﾌｧｲﾙ選択 +---+\n" +
          kIdleStatus + "\n" + kTitle + "\n" + blank_rows(2));
}

TEST(ViewerLayout, FifteenRowsWithTheAnswerTurnedOnePage) {
  // HA = 7: one page forward from line 1 shows lines 8 to 14, with both hints.
  EXPECT_SAME_TEXT(
      viewer_screen(15, {"\r", "M"}),
      "+--+ 問題文 +---------------------------------+ Tab=問題文移動モードに変更 +---+\n" +
          question_rows(1, 3) +
          "+--+ 解答文 +----+ ←=前頁に +--+↑=1行上に +--+ ↓=1行下に +--+ →=次頁に +---+\n" +
          answer_rows(8, 14) +
          "+--------+ Enter=解答文を不表示 +-----+ J=問題選択画面 +--+ F=DATAﾌｧｲﾙ選択 +---+\n" +
          kIdleStatus + "\n" + kTitle + "\n" + blank_rows(2));
}

}  // namespace
}  // namespace memora::testing
