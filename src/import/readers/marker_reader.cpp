/*
 * Walks the lines once with two line numbers as its whole state: the open question's marker and
 * its answer's marker. Marker lines move that state and are not stored; other lines go by it to
 * the preamble, the question or the answer. Markers out of order throw at once, so no partial deck
 * is returned.
 */
#include "import/readers/marker_reader.hpp"

#include "import/markup/marker_lines.hpp"
#include "import/source/findings.hpp"

namespace memora::import {

Deck read_marker_file(const SourceText& text) {
  Deck deck;
  std::vector<SourceText> lines = split_lines(text);
  int question_line = 0;  // the marker line of the current question, 0 in the preamble
  int answer_line = 0;    // its answer marker line, 0 while none has been read
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Counted from 1, which leaves 0 free to mean that no marker has been read.
    int line_number = static_cast<int>(i + 1);
    const SourceText& line = lines[i];
    switch (lenient_marker_kind(code_points(line))) {
      case MarkerKind::question:
        if (question_line > 0 && answer_line == 0) {
          throw FileRefused({question_line, 0},
                            "this question has no answer marker line (A#) before the next "
                            "question on line " +
                                std::to_string(line_number));
        }
        deck.cards.emplace_back();
        question_line = line_number;
        // Without this reset the next answer marker would be refused as a second one.
        answer_line = 0;
        break;
      case MarkerKind::answer:
        if (question_line == 0) {
          throw FileRefused({line_number, 0},
                            "answer marker line before the first question marker line (Q#nnnn#)");
        }
        if (answer_line > 0) {
          throw FileRefused({line_number, 0},
                            "second answer marker line in one question (the "
                            "first is on line " +
                                std::to_string(answer_line) + ")");
        }
        answer_line = line_number;
        break;
      case MarkerKind::none:
        if (question_line == 0) {
          deck.preamble.push_back(line);
        } else if (answer_line == 0) {
          deck.cards.back().question.push_back(line);
        } else {
          deck.cards.back().answer.push_back(line);
        }
        break;
    }
  }
  // The loop checks a question only when another begins, so the last is checked here; text without
  // markers passes as preamble with no cards.
  if (question_line > 0 && answer_line == 0) {
    throw FileRefused({question_line, 0},
                      "this question has no answer marker line (A#) before the end of the file");
  }
  return deck;
}

}  // namespace memora::import
