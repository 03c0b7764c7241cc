#pragma once

#include "screens/program.hpp"

namespace memora {

// What reading a question's lines came to.
enum class QuestionLinesRead {
  read,        // the viewer's panes hold them
  terminated,  // a termination request came first
};

// Reads the lines of question q (an entry of the question table) from its work file into the
// viewer's panes: question text from its start line to the line before the answer marker, answer
// text from its start line to the line before the next question marker, or to the last line of
// the work file when the next question lies in another one or q is the last known. A question
// without answer marker has question text to that line and no answer. A work file shorter than
// the table says gives the lines it has.
QuestionLinesRead read_question_lines(Program& p, int q);

}  // namespace memora
