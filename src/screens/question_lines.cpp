#include "screens/question_lines.hpp"

#include <algorithm>
#include <string>

#include "terminal/termination.hpp"

namespace memora {

namespace {

// Work-file lines are read in pieces of this size, so that a line is never held twice.
constexpr std::size_t kPieceBytes = 64 * 1024;

// The last line of question q's answer.
int last_answer_line(const QuestionTable& table, int q) {
  const Question& question = table.entry(q);
  if (q < table.question_count) {
    const Question& next = table.entry(q + 1);
    if (next.work_file == question.work_file) return next.question_start - 2;
  }
  return table.work_file_line_count(question.work_file);
}

// Takes the next line of input a piece at a time into pane, when there is one; false when the
// file has ended, and a last line without a line end is never shown.
bool take_line(InputFile& input, std::string& piece, PaneLines* pane) {
  InputFile::Piece read = input.read_piece(piece, kPieceBytes);
  if (read == InputFile::Piece::none) return false;
  if (pane) pane->add_line(piece);
  while (read == InputFile::Piece::part) {
    read = input.read_piece(piece, kPieceBytes);
    if (pane) pane->extend_last_line(piece);
  }
  if (read == InputFile::Piece::none) {
    if (pane) pane->drop_last_line();
    return false;
  }
  return true;
}

}  // namespace

QuestionLinesRead read_question_lines(Program& p, int q) {
  const Question& question = p.table.entry(q);
  const int last_line = last_answer_line(p.table, q);
  ViewerState& viewer = p.viewer;
  viewer.question_lines.clear();
  viewer.answer_lines.clear();
  const bool has_answer = question.answer_start > 0;
  const int question_last = has_answer ? question.answer_start - 2 : last_line;
  p.input.open(work_file_name(p.chosen, question.work_file));
  std::string piece;
  for (int n = 1; n <= std::max(last_line, question_last); ++n) {
    // A question of millions of lines takes a while to read.
    if (termination_requested()) {
      p.input.close();
      return QuestionLinesRead::terminated;
    }
    PaneLines* pane = nullptr;
    if (n >= question.question_start && n <= question_last) {
      pane = &viewer.question_lines;
    } else if (has_answer && n >= question.answer_start && n <= last_line) {
      pane = &viewer.answer_lines;
    }
    if (!take_line(p.input, piece, pane)) break;
  }
  p.input.close();
  return QuestionLinesRead::read;
}

}  // namespace memora
