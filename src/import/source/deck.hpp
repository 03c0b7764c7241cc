#pragma once

#include <map>
#include <optional>
#include <vector>

#include <string>

#include "import/source/findings.hpp"
#include "import/source/source_text.hpp"

namespace memora::import {

// One question and its answer, each as lines of text. A card whose question holds cloze
// deletions stands for one card of each of its cloze numbers, made only as it is written
// (cloze_card): made at once, a card of many numbers would hold its whole text that many times.
struct Card {
  std::vector<SourceText> question;
  std::vector<SourceText> answer;
  // The answer lines a row's first answer column gave, which its reversed card asks; the whole
  // answer when none is given.
  std::optional<std::size_t> first_answer_lines = std::nullopt;
  bool heading = false;  // a heading and the text under it: no card to ask the other way
  std::vector<int> cloze_numbers = {};
};

// A card of a file of plain rows: lines that stand in the file as they are, read in place, kept
// one after the other in its deck's plain_lines: the question's, then the answer's.
struct PlainCard {
  std::size_t first = 0;  // the question's first line in plain_lines
  std::size_t question_lines = 0;
  std::size_t answer_lines = 0;
  std::size_t first_answer_lines = 0;  // 1 when the first answer column has text
};

// What an input file holds, whatever its kind: text before the first question (which MEMORA
// never shows), the cards in file order, and a title when the file names itself (an export's
// deck name, a Markdown file's own heading).
struct Deck {
  std::vector<SourceText> preamble;
  std::vector<Card> cards;
  std::optional<SourceText> title;
  std::vector<Finding> warnings;   // what a reader could not carry over as the file has it
  std::vector<std::string> notes;  // what the reader chose, for the summary (UTF-8)
  // Notes that read otherwise for the cards asked the other way (the columns asked), each with
  // its other reading.
  std::map<std::string, std::string> reversed_notes = {};
  // A file of rows without quotes, markup, HTML or escaped line ends has its cards here instead:
  // views of the file's bytes, which must outlive the deck. They need no markup undone.
  std::vector<PlainCard> plain_cards = {};
  std::vector<PlainLine> plain_lines = {};
  std::vector<SourceText> labels = {};  // what the plain cards' lines name by their label
};

}  // namespace memora::import
