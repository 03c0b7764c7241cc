#include "data/conversion.hpp"

#include "data/list_file.hpp"
#include "data/own_files.hpp"
#include "textfile/failure.hpp"

namespace memora {

namespace {

// A work file is closed at the first question marker line once it holds this many lines.
constexpr long kWorkFileSplitLines = 400;
// Work files are numbered in three digits, from 001.
constexpr int kMostWorkFiles = 999;
// Collection of the summary stops with the first line that makes it longer than this.
constexpr std::size_t kSummaryCollectBytes = 90;
// What a summary keeps: more than the list (63 bytes) and the list file (90) ever show, and one
// byte past the collection limit, so that a kept summary is still known to have passed it.
constexpr std::size_t kSummaryKeptBytes = kSummaryCollectBytes + 1;

bool is_marker(std::string_view line, char letter) {
  return line.size() >= 2 && line[0] == letter && line[1] == '#' && line.back() == '#';
}

}  // namespace

DataLineKind classify_data_line(std::string_view line) {
  if (is_marker(line, 'Q')) return DataLineKind::question_marker;
  if (is_marker(line, 'A')) return DataLineKind::answer_marker;
  return DataLineKind::text;
}

void Conversion::start(const ChosenDataFile& chosen) {
  chosen_ = chosen;
  progress_ = ConversionProgress{};
  data_position_ = 0;
  output_.read_temp_directory();
  refuse_data_file_among_its_own_files(chosen_, output_.temp_directory());
  input_.open(chosen_.data_file_name);
  // A list file stands only beside the work files it was written with: the old one goes before
  // the first work file is replaced, and the new one gets its name only once it is complete.
  output_.remove(chosen_.list_file_name);
  output_.create(work_file_name(chosen_, 1));
}

bool Conversion::convert_line() {
  // One buffer for every line: the DATA text is dropped line by line and never allocated anew.
  if (!input_.read_line_into(line_)) return false;
  const std::string& line = line_;
  data_position_ = input_.position();
  ++progress_.lines_read;
  DataLineKind kind = classify_data_line(line);
  if (kind == DataLineKind::question_marker &&
      progress_.lines_in_work_file >= kWorkFileSplitLines) {
    begin_next_work_file();
  }
  // A line of 120 bytes or more takes several lines of the work file; line numbers count those.
  long line_number = progress_.lines_in_work_file + 1;
  int file_lines = output_.write_line(line);
  progress_.lines_in_work_file += file_lines;
  if (kind == DataLineKind::question_marker) {
    handle_question_marker(line, line_number, file_lines);
  } else {
    handle_other_line(line, kind, line_number, file_lines);
  }
  return true;
}

void Conversion::begin_next_work_file() {
  output_.close();
  table_.set_work_file_line_count(progress_.work_file,
                                  static_cast<int>(progress_.lines_in_work_file));
  // The next number would give a name in use already, or one a reuse could not tell apart.
  if (progress_.work_file >= kMostWorkFiles) {
    throw Failure('F', chosen_.data_file_name + " needs more than " +
                           std::to_string(kMostWorkFiles) +
                           " work files, and their names have only three digits");
  }
  ++progress_.work_file;
  output_.create(work_file_name(chosen_, progress_.work_file));
  progress_.lines_in_work_file = 0;
}

void Conversion::handle_question_marker(std::string_view line, long line_number, int file_lines) {
  ++progress_.questions_begun;
  Question& question = table_.entry(progress_.questions_begun);
  question.work_file = progress_.work_file;
  question.question_start = static_cast<int>(line_number + file_lines);
  question.answer_start = 0;
  question.number = line.substr(2, 4);
  question.summary.clear();
  question.list_line.clear();
  // The summary buffer is kept: text of a question without answer marker begins the next summary.
  progress_.collecting = true;
}

void Conversion::handle_other_line(std::string_view line, DataLineKind kind, long line_number,
                                   int file_lines) {
  bool in_question = progress_.questions_begun > 0;
  if (progress_.collecting) {
    if (kind == DataLineKind::answer_marker) {
      progress_.collecting = false;
    } else {
      progress_.summary_buffer += ' ';
      progress_.summary_buffer += line;
      if (progress_.summary_buffer.size() > kSummaryCollectBytes) {
        progress_.collecting = false;
        // The text of a question without answer marker is carried into the next summary; kept
        // whole, each such question would add a line to every later summary.
        progress_.summary_buffer.resize(kSummaryKeptBytes);
      }
      table_.entry(progress_.questions_begun).summary = progress_.summary_buffer;
    }
  }
  if (kind != DataLineKind::answer_marker) return;
  if (in_question) {
    Question& question = table_.entry(progress_.questions_begun);
    question.answer_start = static_cast<int>(line_number + file_lines);
    question.list_line =
        list_file_question_line(question.work_file, question.question_start, question.answer_start,
                                question.number, progress_.summary_buffer);
  }
  progress_.summary_buffer.clear();
  table_.question_count = progress_.questions_begun;
  progress_.lines_at_last_answer = progress_.lines_read;
}

void Conversion::finish() {
  input_.close();
  output_.close();
  output_.forget_temp_directory();
  table_.set_work_file_line_count(progress_.work_file,
                                  static_cast<int>(progress_.lines_in_work_file));
  table_.work_file_count = progress_.work_file;
  table_.question_count = progress_.questions_begun;
}

void Conversion::reopen_data_file() {
  input_.open_at(chosen_.data_file_name, data_position_);
}

void Conversion::abandon() {
  input_.close();
  output_.forget_temp_directory();
  output_.close();
}

}  // namespace memora
