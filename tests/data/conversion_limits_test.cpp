// Where a DATA file outgrows the sizes the file formats were first laid out for.

#include <gtest/gtest.h>

#include "data/decks.hpp"
#include "support/text_difference.hpp"

namespace memora::testing {
namespace {

using decks::Lines;
using decks::operator+=;

TEST(ConversionLimits, MoreThan999WorkFilesEndInTheErrorScreenBeforeANameRepeats) {
  // 1000 questions of 400 lines: the last one would need work file 1000.
  const Lines data = decks::questions(1, 1000, 1, 397);
  Scenario s;
  decks::convert_deck(s, 25, data);
  ProgramOutcome outcome = s.run();

  EXPECT_EQ(s.row(0), "  エラーが発生しましたので、メモラ手帖 MEMORA を終了します。");
  EXPECT_EQ(s.row(1), "  何かキーを押して下さい。");
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_EQ(outcome.closing_note.text,
            "memora: deck.dat needs more than 999 work files, and their names have only three "
            "digits");
  EXPECT_SAME_TEXT(s.read_bytes(decks::work_file(1)),
                   decks::file_bytes(decks::slice(data, 1, 400)));
  EXPECT_SAME_TEXT(s.read_bytes(decks::work_file(999)),
                   decks::file_bytes(decks::slice(data, 399'201, 399'600)));
  EXPECT_FALSE(s.exists("temp/DECK.000"));
  EXPECT_FALSE(s.exists("temp/DECK.TMP"));
}

TEST(ConversionLimits, TextCarriedOverFromQuestionsWithoutAnswerMarkerStaysShort) {
  // No question has an answer marker, so each one's text would begin every later summary.
  Lines data;
  for (int n = 1; n <= 500; ++n) {
    data.push_back("Q#" + decks::four_digits(n) + "#");
    data.push_back(std::string(100, static_cast<char>('a' + n % 26)));
  }
  Scenario s;
  decks::convert_deck(s, 25, data);
  s.run();

  const QuestionTable& table = s.program().table;
  ASSERT_EQ(table.question_count, 500);
  for (int q = 1; q <= 500; ++q) {
    ASSERT_LE(table.entry(q).summary.size(), 91u) << "question " << q;
  }
  // What the list shows is unchanged: question 2 begins with the text of question 1.
  EXPECT_EQ(table.entry(2).summary, " " + std::string(90, 'b'));
  EXPECT_EQ(table.entry(1).summary, " " + std::string(90, 'b'));
}

TEST(ConversionLimits, AReuseReadsBackTheFullCountOfALongWorkFile) {
  Lines data = decks::question(1, 1, 1100);
  data += decks::question(2);
  Scenario s;
  decks::convert_deck(s, 25, data);
  // Back to the selection, the same DATA file again, and its list file this time.
  s.keys().type_at_wait("F1Y");
  s.run();

  ASSERT_TRUE(s.program().reuse);
  EXPECT_EQ(s.program().table.work_file_line_count(1), 1103);
  EXPECT_EQ(s.program().table.work_file_line_count(2), 4);
  EXPECT_EQ(s.program().table.question_count, 2);
}

TEST(ConversionLimits, AReuseShowsTheWholeAnswerOfAQuestionOf10000LinesOrMore) {
  Lines data = decks::question(1, 1, 10'050);
  data += decks::question(2);
  Scenario s;
  decks::convert_deck(s, 25, data);
  // Back to the selection, the same DATA file with its files reused, question 1 and its answer.
  s.keys().type_at_wait("F1Y\r\r");
  s.run();

  ASSERT_TRUE(s.program().reuse);
  EXPECT_EQ(s.program().table.work_file_line_count(1), 10'053);
  const ViewerState& viewer = s.program().viewer;
  EXPECT_TRUE(viewer.answer_shown);
  ASSERT_EQ(viewer.answer_line_count(), 10'050);
  EXPECT_EQ(viewer.answer_lines.back(), "answer 1.10050");
}

}  // namespace
}  // namespace memora::testing
