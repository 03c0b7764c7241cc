/*
 * Builds a second deck with question and answer exchanged, leaving the deck it is given untouched.
 * Cards come in two forms: those in cards own their lines and are rebuilt one by one, while those
 * in plain_cards are ranges of the shared plain_lines, which is copied and then reordered in
 * place. Both loops collect the lines of the cards they leave out by kind, and one note for each
 * kind is added at the end.
 */
#include "import/collection/reversed_deck.hpp"

#include <algorithm>
#include <map>

#include "import/markup/card_markup.hpp"

namespace memora::import {

namespace {

// The line number of the card's first non-empty line, looking through the question before the
// answer; 0 when both hold no characters.
int first_line(const Card& card) {
  for (const std::vector<SourceText>* lines : {&card.question, &card.answer}) {
    for (const SourceText& line : *lines) {
      if (!line.empty()) return line.front().at.line;
    }
  }
  return 0;
}

// The kinds of card that are not reversed, as the summary names them.
enum class Kept { heading, cloze, no_answer };

std::string kind_name(Kept kind, bool one) {
  switch (kind) {
    case Kept::heading:
      return one ? "heading card" : "heading cards";
    case Kept::cloze:
      return one ? "cloze card" : "cloze cards";
    case Kept::no_answer:
      return one ? "card without an answer" : "cards without an answer";
  }
  return "";
}

// "not reversed: 2 heading cards (lines 1, 4)": the lines of at most kLinesNamed cards, then a
// count of the rest.
std::string left_out_note(Kept kind, const std::vector<int>& lines) {
  constexpr std::size_t kLinesNamed = 10;
  bool one = lines.size() == 1;
  std::string note = "not reversed: " + std::to_string(lines.size()) + " " + kind_name(kind, one) +
                     (one ? " (line " : " (lines ");
  for (std::size_t i = 0; i < lines.size() && i < kLinesNamed; ++i) {
    if (i > 0) note += ", ";
    note += std::to_string(lines[i]);
  }
  if (lines.size() > kLinesNamed)
    note += " and " + std::to_string(lines.size() - kLinesNamed) + " more";
  return note + ")";
}

}  // namespace

Deck reversed(const Deck& deck) {
  Deck result;
  result.preamble = deck.preamble;
  result.title = deck.title;
  result.warnings = deck.warnings;
  // A note that has a counterpart in reversed_notes is exchanged for it; the others are copied as
  // they are.
  for (const std::string& note : deck.notes) {
    auto other = deck.reversed_notes.find(note);
    result.notes.push_back(other == deck.reversed_notes.end() ? note : other->second);
  }
  result.labels = deck.labels;
  std::map<Kept, std::vector<int>> left_out;  // kind of card, its lines
  for (const Card& card : deck.cards) {
    // Without a first answer column the whole answer is asked. The min keeps the split inside the
    // answer. With 3 answer lines and a first column of 1, the new question is that line and the
    // new answer is the old question followed by the other 2.
    std::size_t asked =
        std::min(card.first_answer_lines.value_or(card.answer.size()), card.answer.size());
    if (card.heading) {
      left_out[Kept::heading].push_back(first_line(card));
    } else if (holds_cloze(card.question)) {
      left_out[Kept::cloze].push_back(first_line(card));
    } else if (asked == 0) {
      left_out[Kept::no_answer].push_back(first_line(card));
    } else {
      auto split = card.answer.begin() + static_cast<std::ptrdiff_t>(asked);
      Card turned{{card.answer.begin(), split}, card.question};
      turned.answer.insert(turned.answer.end(), split, card.answer.end());
      result.cards.push_back(std::move(turned));
    }
  }
  // A plain card's lines stand one after the other: its first answer line goes before its
  // question's.
  result.plain_lines = deck.plain_lines;
  for (const PlainCard& card : deck.plain_cards) {
    if (card.first_answer_lines == 0) {
      left_out[Kept::no_answer].push_back(deck.plain_lines[card.first].at.line);
      continue;
    }
    auto begin = result.plain_lines.begin() + static_cast<std::ptrdiff_t>(card.first);
    auto question_end = begin + static_cast<std::ptrdiff_t>(card.question_lines);
    // Moves one answer line in front of the question: Q1 Q2 A1 A2 becomes A1 Q1 Q2 A2, recorded as
    // 1 question line and 2 + 2 - 1 = 3 answer lines. The range keeps its place and length, so the
    // first index of the other cards still holds.
    std::rotate(begin, question_end, question_end + 1);
    result.plain_cards.push_back(
        {card.first, 1, card.question_lines + card.answer_lines - 1, card.question_lines});
  }
  for (const auto& [kind, lines] : left_out) result.notes.push_back(left_out_note(kind, lines));
  return result;
}

}  // namespace memora::import
