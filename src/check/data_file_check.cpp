#include "check/data_file_check.hpp"

#include "check/marker_check.hpp"
#include "check/preamble_check.hpp"
#include "check/text_check.hpp"
#include "data/conversion.hpp"
#include "data/work_file_limits.hpp"

namespace memora::check {

namespace {

// How many lines of a work file a DATA line takes: one more than the breaks the conversion's line
// breaker makes in it.
long work_file_lines(const ScannedLine& line) {
  return 1 + line.work_file_breaks;
}

}  // namespace

// Walks the lines as the conversion would, reporting what would go wrong. A line that was most
// likely meant as a marker is reported where it stands and then taken as that marker, so that the
// author learns of it there rather than from an error about a later line. Such a guess never
// leads to an error of its own: a guessed question may lack its answer (the line may have been
// text after all), and an answer is only guessed where the question has none yet.
class StructureWalk {
 public:
  StructureWalk(const std::string& file, Diagnostics& diagnostics)
      : file_(file), diagnostics_(diagnostics), preamble_(file, diagnostics) {}

  void line(long n, const ScannedLine& text) {
    DataLineKind kind = text.kind;
    if (kind == DataLineKind::question_marker && lines_in_work_file_ >= kWorkFileSplitLines) {
      begin_work_file(n);
    }
    DataLineKind meant = kind;
    if (kind == DataLineKind::question_marker) {
      if (auto fault = question_number_fault(text)) diagnostics_.warning(file_, n, *fault);
    } else if (auto near_miss = near_miss_marker(text); near_miss && may_be_meant(*near_miss)) {
      meant = near_miss->meant;
      diagnostics_.warning(
          file_, n,
          std::string("read as a text line, not as ") +
              (meant == DataLineKind::question_marker ? "a question marker line (Q#nnnn#)"
                                                      : "an answer marker line (A#...#)") +
              ": " + near_miss->faults);
    }
    if (question_line_ == 0 && meant != DataLineKind::question_marker) preamble_.line(n, text);
    if (meant == DataLineKind::question_marker) {
      preamble_.end();
      question_marker(n, text, kind != meant);
    }
    if (meant == DataLineKind::answer_marker) answer_marker(n);
    if (meant == DataLineKind::text && question_line_ > 0) {
      check_shown_line(file_, n, text, diagnostics_);
    }
    lines_in_work_file_ += work_file_lines(text);
    check_work_file_size(n);
  }

  void end() {
    preamble_.end();
    if (question_line_ > 0 && answer_line_ == 0 && !question_guessed_) {
      diagnostics_.error(file_, question_line_,
                         question_name() +
                             " has no answer marker line (A#...#) before the end "
                             "of the file");
    }
    if (questions_ == 0) {
      diagnostics_.warning(file_, 0, "the file holds no question marker line (Q#nnnn#)");
    }
  }

 private:
  bool may_be_meant(const NearMissMarker& near_miss) const {
    return near_miss.meant == DataLineKind::question_marker ||
           (question_line_ > 0 && answer_line_ == 0);
  }

  void question_marker(long n, const ScannedLine& text, bool guessed) {
    if (question_line_ > 0 && answer_line_ == 0 && !question_guessed_) {
      diagnostics_.error(file_, question_line_,
                         question_name() +
                             " has no answer marker line (A#...#) before the next "
                             "question on line " +
                             std::to_string(n));
    }
    if (!guessed) ++questions_;
    question_guessed_ = guessed;
    question_line_ = n;
    answer_line_ = 0;
    question_number_ = std::string(text.head.substr(2, 4));
  }

  void answer_marker(long n) {
    if (question_line_ == 0) {
      diagnostics_.error(file_, n, "answer marker line before the first question marker line");
    } else if (answer_line_ > 0) {
      diagnostics_.error(file_, n,
                         "second answer marker line of " + question_name() +
                             " (the first is on "
                             "line " +
                             std::to_string(answer_line_) + ")");
    } else {
      answer_line_ = n;
    }
  }

  void begin_work_file(long n) {
    ++work_file_;
    lines_in_work_file_ = 0;
    reported_largest_field_ = false;
    if (work_file_ == kMostWorkFiles + 1) {
      diagnostics_.error(file_, n,
                         "this question would need work file 1000; work files are numbered 001 "
                         "to 999, so split the file");
    }
  }

  void check_work_file_size(long n) {
    if (lines_in_work_file_ > kMostWorkFileLines && !reported_largest_field_) {
      reported_largest_field_ = true;
      diagnostics_.error(file_, n,
                         "line numbers of work file " + std::to_string(work_file_) +
                             " pass 65535 here; a list file holding them cannot be read back");
    }
  }

  std::string question_name() const { return "question " + question_number_; }

  const std::string& file_;
  Diagnostics& diagnostics_;
  int work_file_ = 1;
  long lines_in_work_file_ = 0;
  int questions_ = 0;
  long question_line_ = 0;         // the marker line of the current question, 0 in the preamble
  long answer_line_ = 0;           // its answer marker line, 0 while none has been read
  bool question_guessed_ = false;  // the current question's marker line is a near miss
  std::string question_number_;
  bool reported_largest_field_ = false;
  PreambleCheck preamble_;
};

DataStructureCheck::DataStructureCheck(const std::string& file, Diagnostics& diagnostics)
    : walk_(std::make_unique<StructureWalk>(file, diagnostics)) {}

DataStructureCheck::~DataStructureCheck() = default;

void DataStructureCheck::line(long n, const ScannedLine& line) {
  walk_->line(n, line);
}

void DataStructureCheck::end() {
  walk_->end();
}

}  // namespace memora::check
