#pragma once

#include "screens/program.hpp"

namespace memora {

// What reading a question's lines came to.
enum class QuestionLinesRead {
  read,               // the viewer's panes hold them
  not_this_question,  // the work file does not hold the question the list file said it does
  terminated,         // a termination request came first
};

// Reads the lines of question q (an entry of the question table) from its work file into the
// viewer's panes: question text from its start line to the line before the answer marker, answer
// text from its start line to the line before the next question marker, or to the last line of
// the work file when the next question lies in another one or q is the last known. A question
// without answer marker has question text to that line and no answer.
//
// The work file must hold the question where the table says: the line before the question text
// is its question marker, with the question's number, the line before the answer (when it has
// one) an answer marker, and the line after its last line the next question's marker, or, for
// the last question of its work file, the end of the file at the line count the table gives; a
// marker line the work file broke into pieces is taken whole. Otherwise the table does not
// describe these work files: they changed after it was made (a power cut that cut them, another
// process that rewrote them), or a list file was never theirs. A table from a list file is
// compared with the question numbers as the list file gives them back.
QuestionLinesRead read_question_lines(Program& p, int q);

}  // namespace memora
