#include "screens/question_lines.hpp"

#include <algorithm>
#include <string>

#include "data/data_line.hpp"
#include "data/list_file.hpp"
#include "terminal/termination.hpp"
#include "textfile/work_file_width.hpp"

namespace memora {

namespace {

// Work-file lines are read in pieces of this size, so that a line is never held twice; of a
// marker line only what tells it apart is kept.
constexpr std::size_t kPieceBytes = 64 * 1024;
constexpr std::size_t kMarkerBytesKept = 6;

// The last line of question q's answer.
int last_answer_line(const QuestionTable& table, int q) {
  const Question& question = table.entry(q);
  if (q < table.question_count) {
    const Question& next = table.entry(q + 1);
    if (next.work_file == question.work_file) return next.question_start - 2;
  }
  return table.work_file_line_count(question.work_file);
}

// Whether the lines in front of a question's text and answer are its markers.
class MarkerCheck {
 public:
  // A question without answer start line (0) has no answer marker to look for; one of 1 would
  // have it at line 0, which is never found.
  MarkerCheck(const Question& question, bool wanted)
      : question_(question),
        question_marker_(question.question_start - 1),
        answer_marker_(question.answer_start - 1),
        question_marker_found_(!wanted),
        answer_marker_found_(!wanted || question.answer_start <= 0),
        wanted_(wanted) {}

  bool wants(int n) const { return wanted_ && (n == question_marker_ || n == answer_marker_); }
  // Line n, one that wants() named, has been read.
  void check(int n, const DataLineEnds& line) {
    if (n == question_marker_) {
      // The number as the list file holds it: one holding a comma may come back otherwise.
      question_marker_found_ =
          line.kind() == DataLineKind::question_marker &&
          listed_question_number(question_number_of(line.first_bytes())) == question_.number;
    }
    if (n == answer_marker_) answer_marker_found_ = line.kind() == DataLineKind::answer_marker;
  }
  // Both markers were found where they should be; a line never read is no marker.
  bool passed() const { return question_marker_found_ && answer_marker_found_; }
  int last_line() const { return std::max(question_marker_, answer_marker_); }

 private:
  const Question& question_;
  int question_marker_;
  int answer_marker_;
  bool question_marker_found_;
  bool answer_marker_found_;
  bool wanted_;
};

// The DATA line the work-file lines read so far belong to. The output file broke a DATA line of
// 120 bytes or more into several work-file lines, and a marker is told by the whole line, so the
// pieces of one are taken together.
class DataLineOfWorkFile {
 public:
  // A work-file line begins: a new DATA line, unless the last one was broken off.
  void begin_line() {
    if (!continued_) ends_.clear();
    column_ = 0;
  }
  void add(std::string_view piece) {
    ends_.add(piece);
    column_ = work_file_column_after(piece, column_);
  }
  void end_line() { continued_ = is_broken_off(column_); }
  const DataLineEnds& ends() const { return ends_; }

 private:
  DataLineEnds ends_{kMarkerBytesKept};
  int column_ = 0;
  bool continued_ = false;
};

// Takes the next line of input a piece at a time into pane, when there is one, and data_line;
// false when the file has ended, and a last line without a line end is never shown.
bool take_line(InputFile& input, std::string& piece, PaneLines* pane,
               DataLineOfWorkFile& data_line) {
  InputFile::Piece read = input.read_piece(piece, kPieceBytes);
  if (read == InputFile::Piece::none) return false;
  if (pane) pane->add_line(piece);
  data_line.begin_line();
  data_line.add(piece);
  while (read == InputFile::Piece::part) {
    read = input.read_piece(piece, kPieceBytes);
    if (pane) pane->extend_last_line(piece);
    data_line.add(piece);
  }
  if (read == InputFile::Piece::none) {
    if (pane) pane->drop_last_line();
    return false;
  }
  data_line.end_line();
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
  MarkerCheck markers(question, p.reuse);
  p.input.open(work_file_name(p.chosen, question.work_file));
  std::string piece;
  DataLineOfWorkFile data_line;
  const int last_read = std::max({last_line, question_last, markers.last_line()});
  for (int n = 1; n <= last_read; ++n) {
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
    if (!take_line(p.input, piece, pane, data_line)) break;
    if (markers.wants(n)) markers.check(n, data_line.ends());
  }
  p.input.close();
  return markers.passed() ? QuestionLinesRead::read : QuestionLinesRead::not_this_question;
}

}  // namespace memora
