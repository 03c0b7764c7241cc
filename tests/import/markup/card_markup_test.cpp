/*
 * Checks what card markup (cloze deletions, bracket furigana, sounds, comments and formula
 * markers) becomes in the text of a card. Most tests pass a question and an answer through
 * one_card, which applies the markup to a deck and then makes the cloze cards from the numbers
 * found. The test of many numbers takes these two steps itself, to look at the deck between them.
 * Furigana is also tested alone, through bracket_furigana.
 */
#include "import/markup/card_markup.hpp"

#include <gtest/gtest.h>

#include "import_fixture.hpp"

namespace memora::import {
namespace {

using testing::text;
using testing::utf8_lines;
using Lines = std::vector<std::string>;

// The deck of one card with its markup applied, and its cloze cards made, as they are written.
Deck one_card(const std::string& question, const std::string& answer,
              FuriganaStyle style = FuriganaStyle::reading) {
  Deck deck;
  deck.cards.push_back({split_lines(text(question)), split_lines(text(answer))});
  // Must come before the loop, which reads the cloze_numbers found here. A card without numbers
  // passes as it is; one with numbers 1 and 2 is replaced by two cards.
  apply_card_markup(deck, style);
  std::vector<Card> made;
  for (const Card& card : deck.cards) {
    if (card.cloze_numbers.empty()) made.push_back(card);
    for (int number : card.cloze_numbers) made.push_back(cloze_card(card, number));
  }
  // Replaced after the loop, which still walks the old cards.
  deck.cards = std::move(made);
  return deck;
}

TEST(Cloze, OneCardPerNumberWithTheOthersAsPlainText) {
  // Number 1 stands twice, so its card hides both places. Number 2 carries a hint after the second
  // "::", shown in brackets where a deletion without one shows [...].
  Deck deck = one_card("{{c1::東京}}は{{c2::日本::国}}の{{c1::首都}}です", "Tokyo");
  ASSERT_EQ(deck.cards.size(), 2u);
  EXPECT_EQ(utf8_lines(deck.cards[0].question), Lines{"[...]は日本の[...]です"});
  // The answer is the question with its deletions marked, then the card's own answer. The outer
  // parentheses keep the macro from splitting the list at its comma.
  EXPECT_EQ(utf8_lines(deck.cards[0].answer), (Lines{"【東京】は日本の【首都】です", "Tokyo"}));
  EXPECT_EQ(utf8_lines(deck.cards[1].question), Lines{"東京は[国]の首都です"});
  EXPECT_EQ(utf8_lines(deck.cards[1].answer), (Lines{"東京は【日本】の首都です", "Tokyo"}));
}

TEST(Cloze, NestedAndUnclosedDeletions) {
  // Card 1 marks the whole outer deletion, with the inner one as plain text; card 2 hides b alone.
  // The empty answer adds no line.
  Deck nested = one_card("{{c1::a {{c2::b}} c}}", "");
  ASSERT_EQ(nested.cards.size(), 2u);
  EXPECT_EQ(utf8_lines(nested.cards[0].answer), Lines{"【a b c】"});
  EXPECT_EQ(utf8_lines(nested.cards[1].question), Lines{"a [...] c"});
  // A deletion without its closing braces yields no number, so the card stays single and keeps its
  // source text.
  Deck unclosed = one_card("{{c1::never closed", "x");
  ASSERT_EQ(unclosed.cards.size(), 1u);
  EXPECT_EQ(utf8_lines(unclosed.cards[0].question), Lines{"{{c1::never closed"});
}

// A card of many cloze numbers stays one card until it is written, and makes a hundred cards at
// most: each holds the whole text, so that 4,000 numbers made 4,000 copies of it at once.
TEST(Cloze, ACardOfManyNumbersMakesAHundredCardsAndSaysSo) {
  std::string question;
  for (int n = 1; n <= 150; ++n)
    question += "{{c" + std::to_string(n) + "::w" + std::to_string(n) + "}} ";
  Deck deck;
  deck.cards.push_back({split_lines(text(question)), split_lines(text("a"))});
  apply_card_markup(deck, FuriganaStyle::reading);
  ASSERT_EQ(deck.cards.size(), 1u);
  ASSERT_EQ(deck.cards[0].cloze_numbers.size(), kMostClozeNumbers);
  EXPECT_EQ(deck.cards[0].cloze_numbers.back(), 100);
  ASSERT_EQ(deck.warnings.size(), 1u);
  EXPECT_EQ(deck.warnings[0].message,
            "this card holds 150 cloze numbers; the first 100 make cards, and the deletions of "
            "the others stand as their text");
  EXPECT_EQ(deck.warnings[0].at.line, 1);
  // Card 100 hides w100 alone. w101 is past the limit, yet it too has lost its braces and stands
  // as text.
  std::string last = to_utf8(join_lines(cloze_card(deck.cards[0], 100).question));
  EXPECT_NE(last.find("w99 [...] w101 "), std::string::npos) << last;
}

struct FuriganaCase {
  const char* input;
  FuriganaStyle style;
  const char* expected;
};

class BracketFurigana : public ::testing::TestWithParam<FuriganaCase> {};

TEST_P(BracketFurigana, IsWrittenAsAsked) {
  EXPECT_EQ(to_utf8(bracket_furigana(text(GetParam().input), GetParam().style)),
            GetParam().expected);
}

// The blank before 学生 sets off where its reading begins, so it goes with the brackets and stays
// under keep. The blank after "like" is ordinary text and stays.
INSTANTIATE_TEST_SUITE_P(
    Notation, BracketFurigana,
    ::testing::Values(
        FuriganaCase{"私[わたし]は 学生[がくせい]です", FuriganaStyle::reading,
                     "私(わたし)は学生(がくせい)です"},
        FuriganaCase{"私[わたし]は 学生[がくせい]です", FuriganaStyle::drop, "私は学生です"},
        FuriganaCase{"私[わたし]は 学生[がくせい]です", FuriganaStyle::keep,
                     "私[わたし]は 学生[がくせい]です"},
        FuriganaCase{"I like 寿司[すし]", FuriganaStyle::reading, "I like 寿司(すし)"},
        // Not a reading: after no kanji, or not kana.
        FuriganaCase{"see [1] and 表[table] or あ[い]", FuriganaStyle::reading,
                     "see [1] and 表[table] or あ[い]"}));

TEST(CardMarkup, SoundGoesCommentsGoAndFuriganaIsRead) {
  // The answer's comment opens on one line and closes on the next, so it has to be found across
  // the card's split lines. The blank before the sound goes as well.
  Deck deck = one_card("猫[ねこ] [sound:neko.mp3]<!--SR:!2024-01-01,3,250-->", "cat<!-- a\nb -->");
  ASSERT_EQ(deck.cards.size(), 1u);
  EXPECT_EQ(utf8_lines(deck.cards[0].question), Lines{"猫(ねこ)"});
  EXPECT_EQ(utf8_lines(deck.cards[0].answer), Lines{"cat"});
}

TEST(CardMarkup, FormulasKeepTheirSourceWithoutTheirMarkers) {
  // The closing marker may differ in case from the opening one, as [LaTeX] and [/LATEX] do.
  Deck deck =
      one_card("[latex]\\frac{a}{b}[/latex] and [$]x^2[/$]", "[$$]\\sum[/$$] [LaTeX]y[/LATEX]");
  EXPECT_EQ(utf8_lines(deck.cards[0].question), Lines{"\\frac{a}{b} and x^2"});
  EXPECT_EQ(utf8_lines(deck.cards[0].answer), Lines{"\\sum y"});
}

// Dropping the sound would leave this question empty, so its file name stands in. The answer still
// has 猫 to show, and its sound goes without a trace.
TEST(CardMarkup, AQuestionOfSoundAloneShowsTheSoundsName) {
  Deck deck = one_card("[sound:neko.mp3]", "猫 [sound:neko2.mp3]");
  EXPECT_EQ(utf8_lines(deck.cards[0].question), Lines{"[音声 neko.mp3]"});
  EXPECT_EQ(utf8_lines(deck.cards[0].answer), Lines{"猫"});
}

}  // namespace
}  // namespace memora::import
