#pragma once

#include <string>
#include <vector>

#include "import/cp932_text.hpp"
#include "import/deck.hpp"

namespace memora::import {

// The question marker line of question number n: "Q#0001#".
std::string question_marker(int n);

// The CP932 lines of a DATA file for a deck, without line ends: the preamble, then for each
// card its marker line (numbered from Q#0001# in file order), its question, "A#" and its answer,
// every text line wrapped by wrap_line. Throws FileRefused for characters the encoder refuses,
// for a deck without cards, and for what MEMORA's work files cannot hold: more than 9999
// questions, more than 999 work files, a question of 9999 lines or more.
std::vector<std::string> data_file_lines(const Deck& deck, TextEncoder& encoder);

}  // namespace memora::import
