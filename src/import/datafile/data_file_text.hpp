#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "import/datafile/cp932_text.hpp"
#include "import/datafile/line_wrap.hpp"
#include "import/source/deck.hpp"

namespace memora::import {

// The questions of one DATA file at most: question numbers have four digits.
constexpr int kMostQuestions = 9999;

// The question marker line of question number n, from 1 to 9999 (four digits): "Q#0001#".
std::string question_marker(int n);

// The CP932 lines of one DATA file, each followed by CR LF, and how many questions they hold.
struct DataFilePart {
  DataLines lines;
  int questions = 0;
};

// Where the questions of an earlier import of the same source stand: the part (from 1) that
// holds each question's lines. A question's history belongs to its DATA file, so a question
// found here goes back into its part, and a new one never takes the room an earlier question
// of a part may still need.
class EarlierParts {
 public:
  // A question of part, its lines each followed by CR LF, as the DATA file holds them.
  void add(int part, std::string_view question_lines);
  // The part that held a question of these lines, each such question taken once, in order.
  std::optional<int> take(std::string_view question_lines);

 private:
  std::unordered_map<std::size_t, std::deque<int>> parts_of_;  // by the lines' hash
};

// The questions of a DATA file memora-import wrote, added to earlier as those of part.
void add_earlier_questions(std::string_view data_file, int part, EarlierParts& earlier);

// Where a question of a deck went: its DATA file part (from 0) and its number in it (from 1).
struct QuestionPlace {
  std::uint32_t part = 0;
  int number = 0;
};

// The DATA files of a deck, as many as MEMORA's work files need: each holds at most 9999
// questions (numbers have four digits) and makes at most 999 work files. A part's lines are, in
// the first part, the preamble, then for each card its marker line (numbered from Q#0001# in
// each part), its question, "A#" and its answer, every text line wrapped by wrap_line;
// header_lines is the number of lines that will stand before them in every DATA file. Throws
// FileRefused for characters the encoder refuses, for a deck without cards, and for a question
// of more lines than a work file can record (kMostWorkFileLines). The memory of each card goes
// back as soon as its lines are made: the deck is left without its cards and preamble. The bytes
// that its plain cards view must live until then. With earlier, every card is made before any is
// placed: a question of the earlier import goes into the part it stood in, and a new one into the
// part of the question before it when that part has room besides the deck's earlier questions
// still to be placed there, else into the next part with room, else into a new last part. With
// places, the place of each question, in the deck's order of questions, is added to it.
std::vector<DataFilePart> data_file_parts(Deck& deck, TextEncoder& encoder,
                                          std::size_t header_lines, EarlierParts* earlier = nullptr,
                                          std::vector<QuestionPlace>* places = nullptr);

}  // namespace memora::import
