#include <gtest/gtest.h>

#include "screens/viewer_fixture.hpp"

namespace memora::testing {
namespace {

const std::string kPlainQuestion =
    "+--+ 問題文 +------------------------------------------------------------------+";
const std::string kPlainAnswer =
    "+--+ 解答文 +------------------------------------------------------------------+";

// A question without answer marker shows its text up to the line before the next question, or to
// the end of its work file, and an empty answer; a question without question text shows an empty
// question pane. None of them shows a scroll hint.
TEST(ViewerOpening, QuestionsWithoutAnswerMarkerOrWithoutText) {
  Scenario s;
  write_deck(s, 25, deck_lines({{2, 0, false}, {0, 2}, {3, 0, false}}));
  // Question 1, then question 2, then question 3, each with its answer shown.
  type_at_waits(s.keys(), {"1", "N", "\r", "\r", "J", "N", "\r", "\r", "J", "N", "\r", "\r"});
  s.run();
  struct Expected {
    std::size_t wait;
    std::vector<std::string> question;
    std::vector<std::string> answer;
  };
  const std::vector<Expected> shown = {{4, {"問題 1-1", "問題 1-2"}, {}},
                                       {8, {}, {"解答 2-1", "解答 2-2"}},
                                       {12, {"問題 3-1", "問題 3-2", "問題 3-3"}, {}}};
  for (const Expected& e : shown) {
    SCOPED_TRACE(e.wait);
    EXPECT_EQ(row_at_wait(s, e.wait, 0), kQuestionTab);
    EXPECT_EQ(row_at_wait(s, e.wait, 8), kPlainAnswer);
    for (int r = 1; r <= 7; ++r) {
      std::size_t i = static_cast<std::size_t>(r - 1);
      EXPECT_EQ(row_at_wait(s, e.wait, r), i < e.question.size() ? e.question[i] : "") << r;
    }
    for (int r = 9; r <= 21; ++r) {
      std::size_t i = static_cast<std::size_t>(r - 9);
      EXPECT_EQ(row_at_wait(s, e.wait, r), i < e.answer.size() ? e.answer[i] : "") << r;
    }
    EXPECT_EQ(row_at_wait(s, e.wait - 1, 0), kPlainQuestion);
  }
}

// The list file promises more lines than the work file holds (the work file was cut short after
// the answer marker, as by a power cut): the answer would show cut, so the list file is rejected
// and the DATA file converted.
TEST(ViewerOpening, WorkFileShorterThanTheTableSaysRejectsTheListFile) {
  Scenario s;
  s.write_index(25, {kDeckEntry});
  s.write_data("deck.dat", {"Q#0001#", "q a", "A#", "whole answer"});
  s.write_bytes("temp/DECK.TMP", sjis(kListFileHeader + "\r\n001, 2, 7,0001, q a\r\nF020\r\n"));
  s.write_bytes("temp/DECK.001", "Q#0001#\r\nq a\r\nq b\r\nq c\r\nq d\r\nA#\r\n");
  type_at_waits(s.keys(), {"1", "Y", "\r", "x", "\r", "\r"});
  EXPECT_EQ(s.run().exit_status, 2);
  EXPECT_EQ(s.rows_at_wait(3, 4), kRejection);
  EXPECT_EQ(s.program().screen, Screen::viewer);
  EXPECT_FALSE(s.program().reuse);
  EXPECT_EQ(s.row(1), "q a");
  EXPECT_EQ(s.row(9), "whole answer");
}

// The question and answer lists take as many lines as the question has.
TEST(ViewerOpening, LongQuestionsAndAnswersAreHeldWhole) {
  Scenario s;
  write_deck(s, 25, deck_lines({{320, 720}}));
  type_into_viewer(s.keys());
  type_at_waits(s.keys(), std::vector<std::string>(50, "M"));
  s.keys().type_at_wait("\r");
  type_at_waits(s.keys(), std::vector<std::string>(60, "M"));
  s.run();
  const ViewerState& v = s.program().viewer;
  EXPECT_EQ(v.question_line_count(), 320);
  EXPECT_EQ(v.answer_line_count(), 720);
  EXPECT_EQ(v.question_top, 314);
  EXPECT_EQ(v.answer_top, 708);
  EXPECT_EQ(s.row(7), "問題 1-320");
  EXPECT_EQ(s.row(21), "解答 1-720");
}

// A DATA line far longer than the input file's pieces is a question of many work-file lines of
// 120 bytes, each shown on its row from its first byte.
TEST(ViewerOpening, AVeryLongLineIsShownAsTheWorkFileLinesItMade) {
  std::string long_line;
  for (char c = 'a'; long_line.size() < 200'000; c = c == 'z' ? 'a' : c + 1) {
    long_line += std::string(120, c);
  }
  long_line.resize(200'000);
  Scenario s;
  write_deck(s, 25, {"Q#0001#", long_line, "A#0001#", "answer"});
  type_into_viewer(s.keys());
  type_at_waits(s.keys(), std::vector<std::string>(300, "M"));
  s.run();
  const ViewerState& v = s.program().viewer;
  EXPECT_EQ(v.question_line_count(), 1667) << "1666 lines of 120 bytes, then 80";
  EXPECT_EQ(v.answer_line_count(), 1);
  EXPECT_EQ(row_at_wait(s, 3, 1), std::string(80, 'a'));
  EXPECT_EQ(row_at_wait(s, 3, 7), std::string(80, 'g'));
  EXPECT_EQ(v.question_top, 1661);
  // Line n is the n-th run of 120 bytes, of letter (n - 1) mod 26: 1660 mod 26 is 22, a 'w'.
  EXPECT_EQ(s.row(1), std::string(80, 'w'));
  EXPECT_EQ(s.row(7), std::string(80, 'c'));
}

// A work file whose last line has no line end: that line is not shown, as it is never read.
TEST(ViewerOpening, ALastLineWithoutALineEndIsNotShown) {
  Scenario s;
  s.write_index(25, {kDeckEntry});
  s.write_data("deck.dat", {});
  s.write_bytes("temp/DECK.TMP", sjis(kListFileHeader + "\r\n001, 2, 4,0001, q\r\nF004\r\n"));
  s.write_bytes("temp/DECK.001", "Q#0001#\r\nq\r\nA#\r\nanswer 1\r\n" + std::string(70'000, 'x'));
  type_at_waits(s.keys(), {"1", "Y", "\r", "\r"});
  s.run();
  EXPECT_EQ(s.program().screen, Screen::viewer);
  EXPECT_TRUE(s.program().viewer.answer_lines == std::vector<std::string>{"answer 1"});
  EXPECT_EQ(s.row(9), "answer 1");
  EXPECT_EQ(s.row(10), "");
}

}  // namespace
}  // namespace memora::testing
