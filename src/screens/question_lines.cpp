#include "screens/question_lines.hpp"

#include <algorithm>
#include <string>

#include "data/data_line.hpp"
#include "terminal/termination.hpp"
#include "textfile/work_file_width.hpp"

namespace memora {

namespace {

// Work-file lines are read in pieces of this size, so that a line is never held twice; of a
// marker line only what tells it apart is kept.
constexpr std::size_t kPieceBytes = 64 * 1024;
constexpr std::size_t kMarkerBytesKept = 6;

// Where question q's lines end: the line before the next question's marker when the next question
// follows in the same work file, else the work file's last line.
struct QuestionEnd {
  int last_line = 0;
  const Question* next = nullptr;  // the next question, when it follows in the same work file
};

QuestionEnd end_of_question(const QuestionTable& table, int q) {
  const Question& question = table.entry(q);
  if (q < table.question_count) {
    const Question& next = table.entry(q + 1);
    if (next.work_file == question.work_file) return {next.question_start - 2, &next};
  }
  return {table.work_file_line_count(question.work_file), nullptr};
}

// Whether the work file holds the question where the table says: the lines in front of its text
// and its answer are its markers, and the line after its last one the next question's marker.
// (When it is the last of its work file, the caller checks that the file ends there.)
class MarkerCheck {
 public:
  // A question without answer start line (0) has no answer marker to look for; one of 1 would
  // have it at line 0, which is never found.
  MarkerCheck(const Question& question, const Question* next)
      : question_(question),
        next_(next),
        question_marker_(question.question_start - 1),
        answer_marker_(question.answer_start - 1),
        next_marker_(next ? next->question_start - 1 : 0),
        answer_marker_found_(question.answer_start <= 0),
        next_marker_found_(next == nullptr) {}

  bool wants(int n) const {
    return n == question_marker_ || n == answer_marker_ || (next_ && n == next_marker_);
  }
  // Line n, one that wants() named, has been read.
  void check(int n, const DataLineEnds& line) {
    if (n == question_marker_) question_marker_found_ = is_marker_of(line, question_);
    if (n == answer_marker_) answer_marker_found_ = line.kind() == DataLineKind::answer_marker;
    if (next_ && n == next_marker_) next_marker_found_ = is_marker_of(line, *next_);
  }
  // Every marker was found where it should be, in that order; a line never read is no marker.
  bool passed() const {
    return question_marker_found_ && answer_marker_found_ && next_marker_found_ &&
           (!next_ || next_marker_ > std::max(question_marker_, answer_marker_));
  }
  int last_line() const { return std::max({question_marker_, answer_marker_, next_marker_}); }

 private:
  bool is_marker_of(const DataLineEnds& line, const Question& question) const {
    if (line.kind() != DataLineKind::question_marker) return false;
    return question_number_of(line.first_bytes()) == question.number;
  }

  const Question& question_;
  const Question* next_;
  int question_marker_;
  int answer_marker_;
  int next_marker_;
  bool question_marker_found_ = false;
  bool answer_marker_found_;
  bool next_marker_found_;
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
  const QuestionEnd end = end_of_question(p.table, q);
  const int last_line = end.last_line;
  ViewerState& viewer = p.viewer;
  viewer.question_lines.clear();
  viewer.answer_lines.clear();
  const bool has_answer = question.answer_start > 0;
  const int question_last = has_answer ? question.answer_start - 2 : last_line;
  MarkerCheck markers(question, end.next);
  p.input.open(work_file_name(p.chosen, question.work_file));
  std::string piece;
  DataLineOfWorkFile data_line;
  const int last_read = std::max({last_line, question_last, markers.last_line()});
  int lines_taken = 0;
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
    lines_taken = n;
    if (markers.wants(n)) markers.check(n, data_line.ends());
  }
  // The last question of its work file ends with the file: a file that ends sooner was cut (a
  // power cut, a full disk) and one that goes on is not the file the table describes.
  const bool ends_where_it_should =
      end.next != nullptr || (lines_taken == last_read && last_read == last_line &&
                              !take_line(p.input, piece, nullptr, data_line));
  p.input.close();
  return markers.passed() && ends_where_it_should ? QuestionLinesRead::read
                                                  : QuestionLinesRead::not_this_question;
}

}  // namespace memora
