#include "import/data_file_text.hpp"

#include <gtest/gtest.h>

#include "import_fixture.hpp"

namespace memora::import {
namespace {

using testing::text;
using Lines = std::vector<std::string>;

Card card(const std::string& question, const std::string& answer) {
  return Card{split_lines(text(question)), split_lines(text(answer))};
}

Lines lines_of(const Deck& deck) {
  TextEncoder encoder(false);
  return data_file_lines(deck, encoder);
}

// A deck of questions that take the given number of lines each in the DATA file.
Deck deck_of(std::size_t questions, std::size_t lines_each) {
  Card each{{SourceText{}}, std::vector<SourceText>(lines_each - 3)};
  return Deck{{}, std::vector<Card>(questions, each), {}, {}, {}};
}

TEST(DataFileLines, NumbersTheQuestionsAndMarksEachAnswer) {
  Deck deck{{text("about")}, {card("q1", "a1\n\na1b"), card("", ""), card("Q#x#", "A#")}, {}, {}, {}};
  EXPECT_EQ(lines_of(deck), (Lines{"about", "Q#0001#", "q1", "A#", "a1", "", "a1b", "Q#0002#", "A#",
                                   "Q#0003#", "\\Q#x#", "A#", "\\A#"}));
}

TEST(DataFileLines, DeckWithoutCardsIsRefused) {
  EXPECT_THROW(lines_of(Deck{{text("only a preamble")}, {}, {}, {}, {}}), FileRefused);
}

TEST(DataFileLines, CharactersThatDoNotFitAreRefusedTogether) {
  TextEncoder encoder(false);
  try {
    data_file_lines(Deck{{}, {card("😀", "ok"), card("ok", "x 😀")}, {}, {}, {}}, encoder);
    FAIL() << "accepted";
  } catch (const FileRefused& refused) {
    EXPECT_EQ(refused.findings().size(), 2u);
  }
}

// What MEMORA's work files can number and record.
TEST(DataFileLines, LimitsOfTheWorkFiles) {
  EXPECT_NO_THROW(lines_of(deck_of(9999, 3)));
  EXPECT_THROW(lines_of(deck_of(10000, 3)), FileRefused);
  EXPECT_NO_THROW(lines_of(deck_of(1, 65535)));
  EXPECT_THROW(lines_of(deck_of(1, 65536)), FileRefused);
  // Questions of 400 lines: each after the first begins a work file.
  EXPECT_NO_THROW(lines_of(deck_of(999, 400)));
  EXPECT_THROW(lines_of(deck_of(1000, 400)), FileRefused);
}

}  // namespace
}  // namespace memora::import
