// The question selection screen once the conversion has finished: layout, moves, invalid input.

#include <gtest/gtest.h>

#include "data/decks.hpp"
#include "data/screen_rows.hpp"
#include "support/text_difference.hpp"

namespace memora::testing {
namespace {

// n questions of 4 lines each, converted (one work file up to 100 questions) and listed.
void list_questions(Scenario& s, int screen_height, int n) {
  decks::convert_deck(s, screen_height, decks::questions(1, n));
}

// Builds the row the list should show for question q, with the number padded to four digits and
// the text that decks::questions gives it; current selects the marked form.
std::string row_for(int q, bool current) {
  return list_row(decks::four_digits(q), " question " + std::to_string(q), current);
}

TEST(QuestionList, LaysOutTheFirstPageWithTheCursorOnQuestion1) {
  Scenario s;
  list_questions(s, 25, 30);
  s.run();

  // With a screen height of 25, P = 25 − 4 = 21: the header is row 0, questions 1 to 21 fill rows
  // 1 to 21, and the hint, status and help rows are 22 to 24.
  std::string expected = std::string(kListHeader) + "\n";
  for (int q = 1; q <= 21; ++q) expected += row_for(q, q == 1) + "\n";
  // At T = 1 and C = 1 nothing lies above or before, so only the two forward hints are laid over
  // the fill.
  expected +=
      row_of({{0, std::string(80, '?')}, {44, " ↓=次の問題へ "}, {63, " →=次の頁へ "}}) + "\n";
  expected += list_status_row() + "\n";
  expected += std::string(kListHelp) + "\n";
  EXPECT_SAME_TEXT(s.rows_at_wait(0, 25), expected);
  EXPECT_EQ(s.cursor_row(), 23);
  EXPECT_EQ(s.cursor_column(), 29);

  // The three marks of the current question, byte for byte.
  const std::string star = sjis("★");
  // Each mark takes two bytes in Shift_JIS, so these offsets count bytes, not characters.
  EXPECT_EQ(s.row_bytes(1).substr(2, 2), star);
  EXPECT_EQ(s.row_bytes(1).substr(8, 2), star);
  EXPECT_EQ(s.row_bytes(1).substr(77, 2), star);
  EXPECT_EQ(s.row_bytes(2).find(star), std::string::npos);
}

TEST(QuestionList, ShowsEveryMoveHintThatApplies) {
  Scenario s;
  list_questions(s, 25, 30);
  // → from T = 1, C = 1: T = 22 and C = 22, then the last page ends with question 30: T = 10.
  s.keys().type_at_wait("M");
  s.run();

  // The last page starts at T = 30 − 21 + 1 = 10, and C stays at 22, in the middle of the page.
  // Only the next-page hint is missing.
  std::string expected = std::string(kListHeader) + "\n";
  for (int q = 10; q <= 30; ++q) expected += row_for(q, q == 22) + "\n";
  expected += row_of({{0, std::string(80, '?')},
                      {25, " ↑=前の問題へ "},
                      {44, " ↓=次の問題へ "},
                      {8, " ←=前の頁へ "}}) +
              "\n";
  EXPECT_SAME_TEXT(s.rows_at_wait(1, 23), expected);
}

TEST(QuestionList, MovesKeepTheCursorInRange) {
  struct Case {
    const char* what;
    int screen_height;
    int questions;
    const char* keys;
    int top;
    int current;
  };
  // A page move shifts T and C by P, then limits each on its own: T to 1 up to N − P + 1, C to 1
  // up to N. In the first case M gives T = 11 and C = 11, 22 gives C = 13, and the last M gives T
  // = 21, cut to 16, and C = 23. A single step changes T only when C would leave the page: ten
  // steps down from 1 give C = 11 and T = 2.
  const Case cases[] = {
      // P = 10 for a screen height of 14.
      {"N=25 T=11 C=13, then →", 14, 25, "M22M", 16, 23},
      {"and → again", 14, 25, "M22MM", 16, 25},
      {"T=5 C=14, then ←", 14, 25, "2222222222222V", 1, 4},
      {"T=2 C=5, then ←", 14, 25, "2222222222888888V", 1, 1},
      {"↓ on the last row of a page", 14, 25, "2222222222", 2, 11},
      {"↓ on the last question", 14, 25, "MMMN", 16, 25},
      {"↑ on the first question", 14, 25, "8B", 1, 1},
      {"↑ on the first row of the second page", 14, 25, "M8", 10, 10},
      {"the arrows and digits alike", 14, 25, "NN2BVMM6", 16, 25},
      // N not above the screen height − 4: P = N.
      {"→ with all questions on one page", 14, 5, "M", 1, 5},
      {"← with all questions on one page", 14, 5, "22V", 1, 1},
  };
  for (const Case& c : cases) {
    Scenario s;
    list_questions(s, c.screen_height, c.questions);
    s.keys().type_ahead(c.keys);
    s.run();
    EXPECT_EQ(s.program().screen, Screen::question_list) << c.what;
    EXPECT_EQ(s.program().list.top_question, c.top) << c.what;
    EXPECT_EQ(s.program().list.current_question, c.current) << c.what;
    // The screen was drawn for the final T and C.
    const int row = c.current - c.top + 1;
    EXPECT_EQ(s.row(row), row_for(c.current, true)) << c.what;
  }
}

TEST(QuestionList, KeysWithoutACommandShowTheInvalidInputMessage) {
  for (const char* key : {"J", "\t", "Y", "1", "3", "5", "7", "9"}) {
    SCOPED_TRACE(::testing::PrintToString(key));
    Scenario s;
    list_questions(s, 14, 25);
    s.keys().type_ahead("M2");  // T = 11, C = 12
    // Typed only at the first wait, so the screen kept there is the list before the invalid key,
    // which the row comparison below needs.
    s.keys().type_at_wait(key);
    s.run();

    EXPECT_EQ(s.row(0), kListInvalidInput);
    // Nothing else is drawn again.
    for (int r = 1; r < 14; ++r) EXPECT_EQ(s.row(r), s.keys().screens_at_waits()[0][r]) << r;
    EXPECT_EQ(s.program().list.top_question, 11);
    EXPECT_EQ(s.program().list.current_question, 12);
    EXPECT_EQ(s.cursor_row(), 12);
    EXPECT_EQ(s.cursor_column(), 29);
  }
}

TEST(QuestionList, UnrecognisedKeysAreIgnoredWhenNoConversionRuns) {
  Scenario s;
  list_questions(s, 14, 25);
  s.keys().type_at_wait("0");
  s.keys().type_at_wait("p");
  s.run();
  EXPECT_EQ(s.row(0), kListHeader);
  // One wait for each of the two keys and a last one when no keys are left.
  EXPECT_EQ(s.keys().screens_at_waits().size(), 3u);
}

TEST(QuestionList, WithoutQuestionsEnterAndSpaceDrawTheListAgain) {
  for (const char* key : {"\r", " "}) {
    SCOPED_TRACE(::testing::PrintToString(key));
    Scenario s;
    decks::convert_deck(s, 25, {"only a preamble"});
    // The invalid key replaces the header with the message first; otherwise the list drawn again
    // could not be told from one left untouched.
    s.keys().type_at_wait("J");
    s.keys().type_at_wait(key);
    s.run();

    // With no questions the list shrinks to four rows despite the screen height of 25, and its
    // fill row carries no hints.
    const std::string empty_list = std::string(kListHeader) + "\n" + std::string(80, '?') + "\n" +
                                   list_status_row() + "\n" + kListHelp + "\n";
    EXPECT_SAME_TEXT(s.rows_at_wait(0, 4), empty_list);
    EXPECT_SAME_TEXT(s.rows_at_wait(1, 4), std::string(kListInvalidInput) + "\n" +
                                               empty_list.substr(empty_list.find('\n') + 1));
    EXPECT_SAME_TEXT(s.rows_at_wait(2, 4), empty_list) << "drawn again";
    EXPECT_EQ(s.program().screen, Screen::question_list);
  }
}

}  // namespace
}  // namespace memora::testing
