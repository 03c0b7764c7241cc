#include <gtest/gtest.h>

#include "screens/viewer_fixture.hpp"
#include "textfile/texts.hpp"

namespace memora::testing {
namespace {

const std::string kForwardOnly =
    "+--+ 問題文 +----------------------------------+ ↓=1行下に +--+ →=次頁に +---+";
const std::string kBackwardOnly =
    "+--+ 問題文 +----+ ←=前頁に +--+↑=1行上に +" + std::string(34, '-') + "+";
const std::string kBothHints =
    "+--+ 問題文 +----+ ←=前頁に +--+↑=1行上に +--+ ↓=1行下に +--+ →=次頁に +---+";
const std::string kAnswerPlain =
    "+--+ 解答文 +------------------------------------------------------------------+";

// The question pane of a 10-line question with HQ = 7 (25 rows): "N" moves it to 2, 3, 4 and then
// leaves it at 4, where the forward hint is gone and the backward hint shown; "V" from 4 gives 1
// and "M" from 1 gives 4.
TEST(ViewerScrolling, TenQuestionLinesInSevenRows) {
  Scenario s;
  write_deck(s, 25, deck_lines({{10, 3}}));
  type_into_viewer(s.keys());
  type_at_waits(s.keys(), {"N", "N", "N", "N", "V", "M"});
  s.run();
  const std::vector<int> tops = {1, 2, 3, 4, 4, 1, 4};
  for (std::size_t n = 0; n < tops.size(); ++n) {
    SCOPED_TRACE("viewer wait " + std::to_string(n));
    const int top = tops[n];
    EXPECT_EQ(row_at_wait(s, 3 + n, 0), top == 1   ? kForwardOnly
                                        : top == 4 ? kBackwardOnly
                                                   : kBothHints);
    EXPECT_EQ(row_at_wait(s, 3 + n, 1), "問題 1-" + std::to_string(top));
    EXPECT_EQ(row_at_wait(s, 3 + n, 7), "問題 1-" + std::to_string(top + 6));
  }
}

struct ScrollCase {
  const char* name;
  std::vector<std::string> keys;
  int question_top;
  int answer_top;
};

void PrintTo(const ScrollCase& c, std::ostream* os) {
  *os << c.name;
}

class ViewerScrollKeys : public ::testing::TestWithParam<ScrollCase> {};

// A question of 10 question lines and 20 answer lines on 25 rows (HQ = 7, HA = 13): which pane
// each key moves in each of the three states.
TEST_P(ViewerScrollKeys, MoveTheRightPane) {
  const ScrollCase& c = GetParam();
  Scenario s;
  write_deck(s, 25, deck_lines({{10, 20}}));
  type_into_viewer(s.keys());
  type_at_waits(s.keys(), c.keys);
  s.run();
  EXPECT_EQ(s.program().viewer.question_top, c.question_top);
  EXPECT_EQ(s.program().viewer.answer_top, c.answer_top);
}

INSTANTIATE_TEST_SUITE_P(
    , ViewerScrollKeys,
    ::testing::Values(
        ScrollCase{"hidden_digit_keys_move_the_question", {"2", "2", "8", "6", "4", "6"}, 4, 1},
        ScrollCase{"hidden_arrows_move_the_question", {"\x0a", "\x0c", "\x0b", "\x08"}, 1, 1},
        ScrollCase{"hidden_1_and_7", {"1", "1", "7"}, 2, 1},
        ScrollCase{"answer_active_keys_move_the_answer", {"\r", "N", "N", "M", "B"}, 1, 7},
        ScrollCase{"answer_active_1_and_7_move_the_question", {"\r", "1", "1", "7"}, 2, 1},
        ScrollCase{"answer_active_3_and_9", {"\r", "3", "3", "9"}, 1, 2},
        ScrollCase{"question_active_keys_move_the_question", {"\r", "\t", "N", "M", "B"}, 3, 1},
        ScrollCase{"question_active_3_and_9_move_the_answer", {"\r", "\t", "3", "3", "9"}, 1, 2},
        ScrollCase{"question_active_1_and_7", {"\r", "\t", "1", "7", "1"}, 2, 1},
        ScrollCase{"answer_page_forward_stops_at_the_last_page", {"\r", "M", "M"}, 1, 8},
        ScrollCase{"answer_page_back_stops_at_line_1", {"\r", "N", "V"}, 1, 1},
        ScrollCase{
            "hiding_and_showing_keeps_the_answer_top", {"\r", "N", "N", "\r", " ", "5"}, 1, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Texts no longer than their panes, and an empty answer (AN = 0): every scroll key leaves the top
// lines at 1 and still draws, and no scroll hint is ever shown.
TEST(ViewerScrolling, ShortTextsAndAnEmptyAnswerStayAtLineOne) {
  Scenario s;
  RecordedRun run;
  write_deck(s, 25, deck_lines({{3, 0}, {1, 1}}));
  type_into_viewer(run.keys());
  const std::vector<std::string> keys = {"N", "M", "B", "V", "1", "7", "\r", "N", "M", "B",
                                         "V", "2", "4", "6", "8", "1", "7",  "3", "9"};
  type_at_waits(run.keys(), keys);
  run.run();
  EXPECT_EQ(run.program().viewer.question_top, 1);
  EXPECT_EQ(run.program().viewer.answer_top, 1);
  EXPECT_EQ(run.program().viewer.answer_line_count(), 0);
  EXPECT_EQ(run.row(0), kQuestionTab);
  EXPECT_EQ(run.row(3), "問題 1-3");
  EXPECT_EQ(run.row(8), kAnswerPlain);
  for (int r = 9; r <= 21; ++r) EXPECT_EQ(run.row(r), "") << r;
  for (std::size_t n = 3; n < 3 + keys.size(); ++n) {
    std::string drawn = run.bytes_after_wait(n);
    EXPECT_NE(drawn.find(locate_bytes(8, 0)), std::string::npos) << "key " << keys[n - 3];
    EXPECT_EQ(drawn.find(texts().pane_backward_hint), std::string::npos);
    EXPECT_EQ(drawn.find(texts().pane_forward_hint), std::string::npos);
  }
  EXPECT_EQ(run.bytes_after_wait(2).find(texts().pane_forward_hint), std::string::npos);
}

}  // namespace
}  // namespace memora::testing
