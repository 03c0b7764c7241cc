#pragma once

#include <string>
#include <vector>

#include "import/cp932_text.hpp"
#include "import/deck.hpp"
#include "import/line_wrap.hpp"

namespace memora::import {

// The question marker line of question number n, from 1 to 9999 (four digits): "Q#0001#".
std::string question_marker(int n);

// The CP932 lines of one DATA file, each followed by CR LF, and how many questions they hold.
struct DataFilePart {
  DataLines lines;
  int questions = 0;
};

// The DATA files of a deck, as many as MEMORA's work files need: each holds at most 9999
// questions (numbers have four digits) and makes at most 999 work files. A part's lines are, in
// the first part, the preamble, then for each card its marker line (numbered from Q#0001# in
// each part), its question, "A#" and its answer, every text line wrapped by wrap_line;
// header_lines is the number of lines that will stand before them in every DATA file. Throws
// FileRefused for characters the encoder refuses, for a deck without cards, and for a question
// of more lines than a work file can record (kMostWorkFileLines). The memory of each card goes
// back as soon as its lines are made: the deck is left without its cards and preamble. The bytes
// that its plain cards view must live until then.
std::vector<DataFilePart> data_file_parts(Deck& deck, TextEncoder& encoder,
                                          std::size_t header_lines);

}  // namespace memora::import
