#pragma once

#include <optional>
#include <vector>

#include <string>

#include "import/findings.hpp"
#include "import/source_text.hpp"

namespace memora::import {

// One question and its answer, each as lines of text.
struct Card {
  std::vector<SourceText> question;
  std::vector<SourceText> answer;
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
};

}  // namespace memora::import
