// Keys while a DATA file is converted: left waiting on the conversion's own screen, handed to the
// question list between DATA lines, and what leaving or ending does to the files being written.

#include <gtest/gtest.h>

#include "data/decks.hpp"
#include "data/screen_rows.hpp"
#include "support/text_difference.hpp"

namespace memora::testing {
namespace {

using decks::Lines;
using decks::operator+=;

// Keeps the screen as it is after DATA line n: the unrecognised key "0" is handed over there and
// makes the key reader wait for a further key; the script then types `then` ("J" on the list is
// invalid input, which touches only the header row).
void look_after_line(Scenario& s, long n, const char* then = "J") {
  s.keys().type_after_lines(n, "0");
  s.keys().type_at_wait(then);
}

// Work files of 400 lines each, with the data's last lines in the last one.
void expect_work_files(const Scenario& s, const Lines& data, const std::vector<long>& ends) {
  std::size_t first = 1;
  for (std::size_t k = 1; k <= ends.size(); ++k) {
    const auto last = static_cast<std::size_t>(ends[k - 1]);
    EXPECT_SAME_TEXT(s.read_bytes(decks::work_file(static_cast<int>(k))),
                     decks::file_bytes(decks::slice(data, first, last)))
        << "work file " << k;
    first = last + 1;
  }
  EXPECT_FALSE(s.exists(decks::work_file(static_cast<int>(ends.size()) + 1)));
}

// For a screen height of 25: questions 1 to 10 (40 lines each) fill work file 1, questions 11 to
// 30 (20 lines each) work file 2, and 31 to 40 (4 lines each) work file 3. The list is drawn at
// the marker of question 22, line 621, with 21 questions known.
Lines three_work_files() {
  Lines data = decks::questions(1, 10, 1, 37);
  data += decks::questions(11, 30, 1, 17);
  data += decks::questions(31, 40);
  return data;
}

TEST(ConversionKeys, KeysTypedOnTheConversionScreenWaitForTheList) {
  const Lines data = three_work_files();
  Scenario s;
  decks::convert_deck(s, 25, data);
  // "2" is handed over at line 622, the first after the list was drawn, while question 22 has
  // no answer yet: the list drawn again shows 21 questions and no "→" hint.
  s.keys().type_ahead("2");
  look_after_line(s, 623);
  s.run();

  std::string expected = std::string(kListHeader) + "\n";
  for (int q = 1; q <= 21; ++q) {
    expected += list_row(decks::four_digits(q), " question " + std::to_string(q), q == 2) + "\n";
  }
  expected += row_of({{0, std::string(80, '?')}, {25, " ↑=前の問題へ "}, {44, " ↓=次の問題へ "}}) +
              "\n" + list_status_row("(DATA ファイル読込中)") + "\n";
  EXPECT_SAME_TEXT(s.rows_at_wait(0, 24), expected);

  // The end of the conversion blanks the indicator and draws nothing else: the message of the
  // "J" stays.
  ASSERT_EQ(s.keys().screens_at_waits().size(), 2u);
  EXPECT_EQ(s.row(0), kListInvalidInput);
  EXPECT_EQ(s.row(23), list_status_row());
  EXPECT_EQ(s.row(2), s.keys().screens_at_waits()[0][2]);
  expect_work_files(s, data, {400, 800, 840});
  EXPECT_EQ(s.program().loading, LoadingPhase::none);
}

TEST(ConversionKeys, AKeyIsHandedOverRightAfterTheLineItWaitsAfter) {
  // Screen height 24: questions 1 to 20 (20 lines each) fill work file 1; the list is drawn at
  // line 401 with P = 20. Question 21's answer marker, line 403, makes N = 21.
  Lines data = decks::questions(1, 20, 1, 17);
  data += decks::questions(21, 30);
  struct Case {
    long line;
    int top;
    int current;
  };
  // → from T = 1, C = 1: with N = 20 the cursor stops at 20; with N = 21 it reaches 21, and the
  // last page then starts at 2.
  for (const Case& c : {Case{402, 1, 20}, Case{403, 2, 21}}) {
    SCOPED_TRACE(c.line);
    Scenario s;
    decks::convert_deck(s, 24, data);
    s.keys().type_after_lines(c.line, "M");
    look_after_line(s, 410);
    s.run();

    EXPECT_EQ(s.program().list.top_question, c.top);
    EXPECT_EQ(s.program().list.current_question, c.current);
    EXPECT_EQ(
        s.keys().screens_at_waits()[0][c.current - c.top + 1],
        list_row(decks::four_digits(c.current), " question " + std::to_string(c.current), true));
    expect_work_files(s, data, {400, 440});
  }
}

TEST(ConversionKeys, AQuestionOpensOnlyOnceItsWorkFileIsClosed) {
  const Lines data = three_work_files();
  Scenario s;
  decks::convert_deck(s, 25, data);
  // Down to question 12 (work file 2, being written), then Enter: the list is drawn again.
  s.keys().type_after_lines(621, "22222222222\r");
  look_after_line(s, 640);
  // Line 801 begins work file 3, so work file 2 is closed: the same key opens question 12.
  s.keys().type_after_lines(801, "\r");
  s.run();

  const auto& at_640 = s.keys().screens_at_waits()[0];
  EXPECT_EQ(at_640[0], kListHeader);
  EXPECT_EQ(at_640[12], list_row("0012", " question 12", true));

  EXPECT_EQ(s.program().screen, Screen::viewer);
  EXPECT_EQ(s.program().viewer.question_lines, Lines{"question 12"});
  ASSERT_EQ(s.program().viewer.answer_lines.size(), 17u);
  EXPECT_EQ(s.program().viewer.answer_lines.back(), "answer 12.17");
  // The conversion went on after the viewer had read work file 2, from the line after 801.
  expect_work_files(s, data, {400, 800, 840});
  EXPECT_EQ(s.program().loading, LoadingPhase::none);
  EXPECT_TRUE(s.exists("temp/DECK.TMP"));
}

TEST(ConversionKeys, TheConversionResumesAfterTheViewerBeyondLine32767) {
  // 100 questions of 400 lines, one work file each.
  const Lines data = decks::questions(1, 100, 1, 397);
  Scenario s;
  decks::convert_deck(s, 25, data);
  // Question 1 opens at line 33,000; the viewer takes the next key and goes back to the list.
  s.keys().type_after_lines(33'000, "\r");
  s.keys().type_after_lines(33'010, "J");
  s.run();

  EXPECT_EQ(s.program().screen, Screen::question_list);
  std::vector<long> ends;
  for (long k = 1; k <= 100; ++k) ends.push_back(400 * k);
  expect_work_files(s, data, ends);
  EXPECT_EQ(s.program().table.question_count, 100);
  EXPECT_EQ(s.program().table.entry(100).question_start, 2);
  EXPECT_EQ(s.program().table.entry(100).work_file, 100);
}

TEST(ConversionKeys, LeavingForTheSelectionKeepsTheWorkFilesWrittenSoFar) {
  const Lines data = three_work_files();
  Scenario s;
  decks::convert_deck(s, 25, data);
  s.keys().type_after_lines(700, "F");
  s.run();

  EXPECT_EQ(s.program().screen, Screen::file_selection);
  EXPECT_EQ(s.row(0),
            "*************** データファイルを選択して、番号を入力して下さい。 ***************");
  EXPECT_EQ(s.program().loading, LoadingPhase::none);
  EXPECT_EQ(s.program().table.question_count, 0);
  // Work file 2 is closed with the lines up to 700; nothing more is written.
  expect_work_files(s, data, {400, 700});
  EXPECT_FALSE(s.exists("temp/DECK.TMP"));
  EXPECT_FALSE(s.program().input.is_open());
  EXPECT_FALSE(s.program().output.is_open());
}

// A keyboard that answers tests ahead is not asked for them: after the test at line 692 the next
// is at line 702, where the key typed after line 700 is handed over.
TEST(ConversionKeys, TestsAnsweredAheadAreCountedOffBetweenLines) {
  const Lines data = three_work_files();
  Scenario s;
  decks::convert_deck(s, 25, data);
  s.keys().answer_tests_ahead(9);
  s.keys().type_after_lines(700, "F");
  s.run();

  EXPECT_EQ(s.program().screen, Screen::file_selection);
  expect_work_files(s, data, {400, 702});
}

TEST(ConversionKeys, TheExitConfirmationHoldsTheConversion) {
  const Lines data = three_work_files();
  {
    SCOPED_TRACE("confirmed: the work file being written is closed with its lines so far");
    Scenario s;
    decks::convert_deck(s, 25, data);
    s.keys().type_after_lines(700, "E");
    s.keys().type_at_wait("y");
    ProgramOutcome outcome = s.run();

    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_SAME_TEXT(s.rows_at_wait(0, 2),
                     "メモラ手帖 MEMORA を終了します。よろしいですか？\n"
                     "     Esc/Y=終了する   N=終了しない\n");
    expect_work_files(s, data, {400, 700});
    EXPECT_FALSE(s.exists("temp/DECK.TMP"));
    EXPECT_FALSE(s.program().output.is_open());
  }
  {
    SCOPED_TRACE("declined: the list comes back and the conversion goes on to its end");
    Scenario s;
    decks::convert_deck(s, 25, data);
    s.keys().type_after_lines(700, "\x1b");
    s.keys().type_at_wait("n");
    s.run();

    ASSERT_EQ(s.keys().screens_at_waits().size(), 2u);
    EXPECT_EQ(s.program().screen, Screen::question_list);
    EXPECT_EQ(s.row(0), kListHeader);
    EXPECT_EQ(s.row(23), list_status_row());
    expect_work_files(s, data, {400, 800, 840});
    EXPECT_TRUE(s.exists("temp/DECK.TMP"));
  }
}

}  // namespace
}  // namespace memora::testing
