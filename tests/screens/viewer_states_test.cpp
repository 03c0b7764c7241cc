#include <gtest/gtest.h>

#include "screens/viewer_fixture.hpp"
#include "support/text_difference.hpp"
#include "textfile/texts.hpp"

namespace memora::testing {
namespace {

const std::string kQuestionWithForwardHint =
    "+--+ 問題文 +----------------------------------+ ↓=1行下に +--+ →=次頁に +---+";
const std::string kAnswerWithForwardHint =
    "+--+ 解答文 +----------------------------------+ ↓=1行下に +--+ →=次頁に +---+";
const std::string kShowLabel =
    "+--------+ Enter=解答文を表示 +-------+ J=問題選択画面 +--+ F=DATAﾌｧｲﾙ選択 +---+";
const std::string kHideLabel =
    "+--------+ Enter=解答文を不表示 +-----+ J=問題選択画面 +--+ F=DATAﾌｧｲﾙ選択 +---+";

// A question of 10 question lines and 20 answer lines on 25 rows, walked through the three states:
// hidden, answer active, question active.
TEST(ViewerStates, ShowHideAndTabMoveBetweenTheThreeStates) {
  Scenario s;
  write_deck(s, 25, deck_lines({{10, 20}}));
  type_into_viewer(s.keys());
  type_at_waits(s.keys(), {"\t", "\r", "\t", "\t", " ", "5", "\t", "\r"});
  s.run();
  struct Expected {
    const char* state;
    const std::string& question_header;
    const std::string& answer_header;
    const std::string& command_bar;
    const std::string& status;
    const char* first_answer_row;
  };
  const std::vector<Expected> at_waits = {
      {"hidden", kQuestionWithForwardHint, kAnswerHidden, kShowLabel, kIdleStatus, ""},
      {"hidden after Tab", kQuestionWithForwardHint, kAnswerHidden, kShowLabel, kInvalidStatus, ""},
      {"answer active", kQuestionTab, kAnswerWithForwardHint, kHideLabel, kIdleStatus, "解答 1-1"},
      {"question active", kQuestionWithForwardHint, kAnswerTab, kHideLabel, kIdleStatus,
       "解答 1-1"},
      {"answer active again", kQuestionTab, kAnswerWithForwardHint, kHideLabel, kIdleStatus,
       "解答 1-1"},
      {"hidden by Space", kQuestionWithForwardHint, kAnswerHidden, kShowLabel, kIdleStatus, ""},
      {"answer active by 5", kQuestionTab, kAnswerWithForwardHint, kHideLabel, kIdleStatus,
       "解答 1-1"},
      {"question active", kQuestionWithForwardHint, kAnswerTab, kHideLabel, kIdleStatus,
       "解答 1-1"},
      {"hidden from question active", kQuestionWithForwardHint, kAnswerHidden, kShowLabel,
       kIdleStatus, ""},
  };
  for (std::size_t n = 0; n < at_waits.size(); ++n) {
    const Expected& e = at_waits[n];
    SCOPED_TRACE(e.state);
    EXPECT_EQ(row_at_wait(s, 3 + n, 0), e.question_header);
    EXPECT_EQ(row_at_wait(s, 3 + n, 1), "問題 1-1");
    EXPECT_EQ(row_at_wait(s, 3 + n, 8), e.answer_header);
    EXPECT_EQ(row_at_wait(s, 3 + n, 9), e.first_answer_row);
    EXPECT_EQ(row_at_wait(s, 3 + n, 22), e.command_bar);
    EXPECT_EQ(row_at_wait(s, 3 + n, 23), e.status);
  }
  EXPECT_FALSE(s.program().viewer.answer_shown);
  EXPECT_EQ(s.program().viewer.active_pane, ViewerPane::question);
}

// The invalid-input message covers the prompt, puts "|" at the right edge and the cursor after
// itself; with no conversion the cursor then goes back to the key column. The next drawing, a
// whole one or the answer part alone, brings the prompt back. Unrecognised keys are ignored.
TEST(ViewerStates, InvalidInputReplacesThePromptUntilTheNextDrawing) {
  Scenario s;
  RecordedRun run;
  write_deck(s, 25, deck_lines({{10, 20}}));
  type_into_viewer(run.keys());
  type_at_waits(run.keys(), {"3", "N", "9", "\r", "Y", "N", "x", "\t"});
  run.run();
  const std::string message = texts().viewer_invalid_input;
  EXPECT_SAME_TEXT(run.bytes_after_wait(3), locate_bytes(23, 0) + message + "\r\n" +
                                                locate_bytes(23, 80) + "|\r\n\r\n" +
                                                locate_bytes(23, 43) + locate_bytes(23, 31));
  for (std::size_t wait : {3, 5, 7}) {
    EXPECT_NE(run.bytes_after_wait(wait).find(message), std::string::npos) << wait;
  }
  for (std::size_t wait : {4, 6, 8}) {
    EXPECT_EQ(run.bytes_after_wait(wait).find(message), std::string::npos) << wait;
    EXPECT_NE(run.bytes_after_wait(wait).find(texts().viewer_prompt), std::string::npos) << wait;
  }
  // "N" with the answer pane active draws the answer part only, prompt included.
  EXPECT_EQ(run.bytes_after_wait(8).find(locate_bytes(0, 0)), std::string::npos);
  // "x" is no key name: nothing at all is drawn for it.
  EXPECT_EQ(run.bytes_after_wait(9), "");
  EXPECT_EQ(run.row(23), kIdleStatus);
  EXPECT_EQ(run.row(0),
            "+--+ 問題文 +----+ ←=前頁に +--+↑=1行上に +--+ ↓=1行下に +--+ →=次頁に +---+");
}

bool draws_row(const std::string& bytes, int row) {
  return bytes.find("\x1b[" + std::to_string(row + 1) + ";") != std::string::npos;
}

// Scrolling the answer draws from the answer header down and leaves the question pane alone;
// scrolling the question draws the whole layout; neither clears the screen.
TEST(ViewerStates, AnswerScrollingRedrawsOnlyFromTheAnswerHeaderDown) {
  Scenario s;
  RecordedRun run;
  write_deck(s, 25, deck_lines({{10, 20}}));
  type_into_viewer(run.keys());
  type_at_waits(run.keys(), {"\r", "N", "\t", "3", "9", "1"});
  run.run();
  for (std::size_t wait : {4, 6, 7}) {
    SCOPED_TRACE(wait);
    const std::string drawn = run.bytes_after_wait(wait);
    EXPECT_EQ(drawn.rfind(locate_bytes(8, 0), 0), 0u);
    for (int r = 0; r <= 7; ++r) EXPECT_FALSE(draws_row(drawn, r)) << r;
    for (int r = 8; r <= 24; ++r) EXPECT_TRUE(draws_row(drawn, r)) << r;
    EXPECT_EQ(drawn.find("\x1b[2J"), std::string::npos);
  }
  const std::string whole = run.bytes_after_wait(8);
  EXPECT_EQ(whole.rfind(locate_bytes(0, 0), 0), 0u);
  for (int r = 0; r <= 24; ++r) EXPECT_TRUE(draws_row(whole, r)) << r;
  EXPECT_EQ(whole.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(run.row(1), "問題 1-2");
  EXPECT_EQ(run.row(9), "解答 1-2");
}

// Declining the exit confirmation draws the viewer again from a cleared screen, with the same top
// lines, answer state and active pane.
TEST(ViewerStates, DecliningTheExitShowsTheSameViewerAgain) {
  Scenario s;
  RecordedRun run;
  write_deck(s, 25, deck_lines({{10, 20}}));
  type_into_viewer(run.keys());
  type_at_waits(run.keys(), {"\r", "M", "\t", "N", "E"});
  run.keys().type_at_wait("n");
  run.run();
  const ViewerState& v = run.program().viewer;
  EXPECT_EQ(v.question_top, 2);
  EXPECT_EQ(v.answer_top, 8);
  EXPECT_TRUE(v.answer_shown);
  EXPECT_EQ(v.active_pane, ViewerPane::question);
  const auto& screens = run.keys().screens_at_waits();
  ASSERT_EQ(screens.size(), 10u);
  EXPECT_EQ(screens[8][0], "メモラ手帖 MEMORA を終了します。よろしいですか？");
  EXPECT_EQ(screens[9], screens[7]);
  EXPECT_EQ(run.bytes_after_wait(8).rfind("\x1b[2J", 0), 0u);
  EXPECT_EQ(run.row(1), "問題 1-2");
  EXPECT_EQ(run.row(8), kAnswerTab);
  EXPECT_EQ(run.row(9), "解答 1-8");
}

// "J" goes back to the question list as it was when the question was opened.
TEST(ViewerStates, JReturnsToTheQuestionList) {
  Scenario s;
  write_deck(s, 25, deck_lines({{1, 1}, {2, 2}, {3, 3}}));
  type_at_waits(s.keys(), {"1", "N", "N", "\r", "\r", "J"});
  s.run();
  EXPECT_SAME_TEXT(s.rows_at_wait(6, 8), s.rows_at_wait(3, 8));
  EXPECT_EQ(row_at_wait(s, 4, 1), "問題 2-1");
  EXPECT_EQ(s.program().screen, Screen::question_list);
  EXPECT_TRUE(s.program().viewer.question_lines.empty());
}

}  // namespace
}  // namespace memora::testing
