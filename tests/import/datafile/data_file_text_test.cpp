#include "import/datafile/data_file_text.hpp"

#include <gtest/gtest.h>

#include "import_fixture.hpp"

namespace memora::import {
namespace {

using testing::text;
using Lines = std::vector<std::string>;

Card card(const std::string& question, const std::string& answer) {
  return Card{split_lines(text(question)), split_lines(text(answer))};
}

std::vector<DataFilePart> parts_of(Deck deck) {
  TextEncoder encoder(false);
  return data_file_parts(deck, encoder, 2);
}

// A part's lines, each of which ends in CR LF.
Lines lines_of(const DataFilePart& part) {
  Lines lines;
  std::string_view text = part.lines.text;
  for (std::size_t end; (end = text.find("\r\n")) != std::string_view::npos;
       text.remove_prefix(end + 2)) {
    lines.emplace_back(text.substr(0, end));
  }
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(lines.size(), part.lines.count);
  return lines;
}

Lines lines_of(const Deck& deck) {
  std::vector<DataFilePart> parts = parts_of(deck);
  EXPECT_EQ(parts.size(), 1u);
  return lines_of(parts.front());
}

// How many questions each DATA file of the deck holds.
std::vector<int> questions_of(const Deck& deck) {
  std::vector<int> counts;
  for (const DataFilePart& part : parts_of(deck)) counts.push_back(part.questions);
  return counts;
}

// A deck of questions that take the given number of lines each in the DATA file.
Deck deck_of(std::size_t questions, std::size_t lines_each) {
  Card each{{SourceText{}}, std::vector<SourceText>(lines_each - 3)};
  return Deck{{}, std::vector<Card>(questions, each), {}, {}, {}};
}

TEST(DataFileLines, NumbersTheQuestionsAndMarksEachAnswer) {
  Deck deck{
      {text("about")}, {card("q1", "a1\n\na1b"), card("", ""), card("Q#x#", "A#")}, {}, {}, {}};
  EXPECT_EQ(lines_of(deck), (Lines{"about", "Q#0001#", "q1", "A#", "a1", "", "a1b", "Q#0002#", "A#",
                                   "Q#0003#", "\\Q#x#", "A#", "\\A#"}));
}

TEST(DataFileLines, DeckWithoutCardsIsRefused) {
  EXPECT_THROW(lines_of(Deck{{text("only a preamble")}, {}, {}, {}, {}}), FileRefused);
}

TEST(DataFileLines, QuestionMarkersHaveFourDigits) {
  EXPECT_EQ(question_marker(1), "Q#0001#");
  EXPECT_EQ(question_marker(42), "Q#0042#");
  EXPECT_EQ(question_marker(1000), "Q#1000#");
  EXPECT_EQ(question_marker(9999), "Q#9999#");
}

TEST(DataFileLines, CharactersThatDoNotFitAreRefusedTogether) {
  TextEncoder encoder(false);
  try {
    Deck deck{{}, {card("😀", "ok"), card("ok", "x 😀")}, {}, {}, {}};
    data_file_parts(deck, encoder, 2);
    FAIL() << "accepted";
  } catch (const FileRefused& refused) {
    EXPECT_EQ(refused.findings().size(), 2u);
  }
}

// What MEMORA's work files can number and record: more goes into further DATA files.
TEST(DataFileLines, LargeDecksFillAsManyDataFilesAsTheWorkFilesNeed) {
  EXPECT_EQ(questions_of(deck_of(9999, 3)), std::vector<int>{9999});
  EXPECT_EQ(questions_of(deck_of(10001, 3)), (std::vector<int>{9999, 2}));
  EXPECT_EQ(questions_of(deck_of(20000, 3)), (std::vector<int>{9999, 9999, 2}));
  // Questions of 400 lines: each after the first begins a work file.
  EXPECT_EQ(questions_of(deck_of(999, 400)), std::vector<int>{999});
  EXPECT_EQ(questions_of(deck_of(1000, 400)), (std::vector<int>{999, 1}));
  std::vector<DataFilePart> parts = parts_of(deck_of(10001, 3));
  EXPECT_EQ(lines_of(parts[1]).front(), "Q#0001#");  // each DATA file numbers from 1
  // One question cannot be split.
  EXPECT_EQ(questions_of(deck_of(1, 65535)), std::vector<int>{1});
  EXPECT_THROW(parts_of(deck_of(1, 65536)), FileRefused);
}

}  // namespace
}  // namespace memora::import
