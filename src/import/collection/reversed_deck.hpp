#pragma once

#include "import/source/deck.hpp"

namespace memora::import {

// The cards of a deck asked the other way, before its markup is applied: a card's first answer
// column (a row's; the whole answer of any other card) becomes its question, and its question
// leads its answer, followed by the rest of the answer. Heading cards (a heading and the text
// under it), cloze cards (whose deletions make their own questions) and cards without an answer
// are not reversed: the deck's notes name each kind with its lines. The preamble, title and
// warnings stay.
Deck reversed(const Deck& deck);

}  // namespace memora::import
