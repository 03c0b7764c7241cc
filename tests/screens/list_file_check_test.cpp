// A question table read from a list file is checked against the work files when a question is
// opened: the line before its text must be its question marker, with its number, and the line
// before its answer an answer marker. A list file that does not describe the work files is
// rejected on the spot and the DATA file converted, so no answer is ever shown with a question
// that is not its own.

#include <gtest/gtest.h>

#include "data/decks.hpp"
#include "screens/viewer_fixture.hpp"

namespace memora::testing {
namespace {

// DATA lines 1 to 18: question 1 at lines 1 to 4 (answer marker at 3), question 2 at 5 to 10
// (answer marker at 8), question 3 at 11 to 18 (answer marker at 15).
const std::vector<std::string> kDeck = deck_lines({{1, 1}, {2, 2}, {3, 3}});

struct Pairing {
  const char* name;
  std::vector<std::string> list_lines;   // the question lines and line-count lines
  std::vector<std::string> work_file_1;  // the lines of temp/DECK.001
};

void PrintTo(const Pairing& c, std::ostream* os) {
  *os << c.name;
}

class UnmatchedListFile : public ::testing::TestWithParam<Pairing> {};

// Question 1 opened from the reused list: the rejection screen, then, after a key, a conversion
// of deck.dat and its own question 1 with its own answer.
TEST_P(UnmatchedListFile, IsRejectedWhenAQuestionIsOpened) {
  Scenario s;
  write_deck(s, 25, kDeck);
  s.write_bytes("temp/DECK.TMP", decks::file_bytes(decks::Lines{kListFileHeader}) +
                                     decks::file_bytes(GetParam().list_lines));
  s.write_bytes("temp/DECK.001", decks::file_bytes(GetParam().work_file_1));
  type_at_waits(s.keys(), {"1", "Y", "\r", "x", "\r", "\r"});
  EXPECT_EQ(s.run().exit_status, 2);

  EXPECT_EQ(s.rows_at_wait(3, 5), kRejection + "\n");
  EXPECT_FALSE(s.program().reuse);
  EXPECT_EQ(s.program().screen, Screen::viewer);
  EXPECT_EQ(row_at_wait(s, 5, 1), "問題 1-1");
  EXPECT_EQ(row_at_wait(s, 5, 2), "");
  EXPECT_EQ(s.row(9), "解答 1-1");
  EXPECT_EQ(s.row(10), "");
  EXPECT_EQ(s.read_bytes("temp/DECK.001"), decks::file_bytes(kDeck));
}

INSTANTIATE_TEST_SUITE_P(
    , UnmatchedListFile,
    ::testing::Values(
        Pairing{"line_numbers_shifted_by_one",
                {"001, 3, 5,0001, 問題 1-1", "001, 7, 10,0002, 問題 2-1 問題 2-2",
                 "001, 13, 17,0003, 問題 3-1 問題 3-2 問題 3-3", "F019"},
                kDeck},
        // Another DATA file of the same base name was converted since, over the same work files.
        Pairing{"work_files_of_another_data_file",
                {"001, 2, 4,0001, 問題 1-1", "001, 6, 9,0002, 問題 2-1 問題 2-2",
                 "001, 12, 16,0003, 問題 3-1 問題 3-2 問題 3-3", "F018"},
                deck_lines({{2, 2}, {1, 1}, {3, 3}})},
        Pairing{"another_question_number",
                {"001, 2, 4,0002, 問題 1-1", "001, 6, 9,0002, 問題 2-1 問題 2-2", "F018"},
                kDeck},
        Pairing{"answer_start_after_answer_text",
                {"001, 2, 5,0001, 問題 1-1", "001, 6, 9,0002, 問題 2-1 問題 2-2", "F018"},
                kDeck},
        // Its answer marker would be line 0.
        Pairing{"answer_start_of_1",
                {"001, 2, 1,0001, 問題 1-1", "001, 6, 9,0002, 問題 2-1 問題 2-2", "F018"},
                kDeck},
        Pairing{"work_file_ending_before_the_question",
                {"001, 6, 9,0002, 問題 2-1 問題 2-2", "F018"},
                decks::Lines(kDeck.begin(), kDeck.begin() + 4)}),
    [](const auto& info) { return std::string(info.param.name); });

// A DATA file's own list file is reused, never rejected, whatever its markers hold: a question
// marker of 120 bytes or more, which its work file holds as several lines, and question numbers
// holding a comma. The question list and the viewer of the reuse are those of the conversion.
TEST(ListFileCheck, ADataFilesOwnListFileIsReusedWithTheSameScreens) {
  const std::vector<std::vector<std::string>> decks = {
      {"Q#0001" + std::string(120, '-') + "#", "text", "A#", "answer"},
      {"Q#0001" + std::string(114, '-') + "#", "text", "A#" + std::string(200, '=') + "#",
       "answer"},
      {"Q#,0005#", "text", "A#", "answer", "Q#1,2#", "two", "A#", "2"},
      {"Q#1, 2#", "text", "A#", "answer", "Q#12,#", "x", "A#", "x", "Q#", "ab, c", "A#"},
      // Numbers whose split at the list file's fourth comma is one a conversion could write too.
      {"Q#a#, x#", "text", "A#", "answer", "Q#, ab#", "x", "A#", "y", "Q#1,#", "z", "A#"},
      // A second answer marker in an answer, then a question without answer marker whose text
      // begins the next question's summary, and a last question without one.
      {"Q#0001#", "one", "A#", "a", "A#", "b", "Q#0002#", "two", "Q#0003#", "three", "A#", "c",
       "Q#0004#", "four"},
  };
  for (const std::vector<std::string>& deck : decks) {
    Scenario s;
    write_deck(s, 25, deck);
    // Converted and opened, back to the selection, reused and opened.
    type_at_waits(s.keys(), {"1", "N", "\r", "F", "1", "Y", "\r", "x"});
    EXPECT_EQ(s.run().exit_status, 2);
    EXPECT_TRUE(s.program().reuse) << deck[0];
    EXPECT_EQ(s.rows_at_wait(6, 25), s.rows_at_wait(2, 25)) << deck[0];
    EXPECT_EQ(s.rows_at_wait(7, 25), s.rows_at_wait(3, 25)) << deck[0];
  }
}

// The work files the list file was written with open as before.
TEST(ListFileCheck, MatchingWorkFilesOpenWithoutAConversion) {
  Scenario s;
  write_deck(s, 25, kDeck);
  type_at_waits(s.keys(), {"1", "N", "F", "1", "Y", "N", "N", "\r", "\r"});
  EXPECT_EQ(s.run().exit_status, 2);
  EXPECT_TRUE(s.program().reuse);
  EXPECT_EQ(s.row(1), "問題 3-1");
  EXPECT_EQ(s.row(9), "解答 3-1");
  EXPECT_EQ(s.row(11), "解答 3-3");
}

}  // namespace
}  // namespace memora::testing
