#include "data/conversion.hpp"

#include "data/list_file_age.hpp"
#include "data/own_files.hpp"
#include "data/work_file_limits.hpp"
#include "textfile/failure.hpp"
#include "textfile/file_name.hpp"

namespace memora {

namespace {

Failure data_file_changed(const std::string& data_file_name) {
  return Failure('F', data_file_name +
                          " changed while it was converted (written to or replaced): its "
                          "conversion is given up and no list file written; choose it again to "
                          "convert it as it is now");
}

}  // namespace

void Conversion::start(const ChosenDataFile& chosen, WorkFileLock& lock) {
  chosen_ = chosen;
  progress_ = ConversionProgress{};
  data_position_ = 0;
  long_line_ = LongLine{};
  output_.read_temp_directory();
  refuse_data_file_among_its_own_files(chosen_, output_.temp_directory());
  input_.open(chosen_.data_file_name);
  // Every reopening, and the list file at the end, must find this file as it is now.
  data_identity_ = input_.identity();
  // Before any file is touched: another MEMORA converting or showing these work files keeps them.
  try {
    lock.take(chosen_, WorkFileLock::Use::convert);
  } catch (const Failure&) {
    input_.close();
    throw;
  }
  // A list file stands only beside the work files it was written with: the old one goes before
  // the first work file is replaced, and the new one gets its name only once it is complete.
  output_.remove(chosen_.list_file_name);
  output_.create(work_file_name(chosen_, 1));
}

Conversion::Converted Conversion::convert_line() {
  if (long_line_.phase != LongLine::Phase::none) [[unlikely]] {
    return long_line_.phase == LongLine::Phase::measuring ? measure_long_line() : copy_long_line();
  }
  // A line without control bytes, whole in the input block, is read and written without a copy
  // between: it needs no line breaker's count either.
  if (const std::optional<std::string_view> plain = input_.next_plain_line(piece_bytes_)) {
    convert_plain_line(*plain);
    return Converted::line;
  }
  return convert_other_line();
}

Conversion::Converted Conversion::convert_other_line() {
  if (long_line_.phase != LongLine::Phase::none) {
    return long_line_.phase == LongLine::Phase::measuring ? measure_long_line() : copy_long_line();
  }
  // Other lines go through one buffer: the DATA text is dropped line by line and never allocated
  // anew.
  const InputFile::Piece piece = input_.read_piece(line_, piece_bytes_);
  if (piece != InputFile::Piece::last) [[unlikely]] {
    return piece == InputFile::Piece::none ? Converted::data_ended : begin_long_line();
  }
  data_position_ = input_.position();
  const DataLineKind kind = classify_data_line(line_);
  const long line_number = place_line(kind);
  record_line(line_, kind, line_number, output_.write_line(line_));
  return Converted::line;
}

Conversion::Converted Conversion::begin_long_line() {
  long_line_.phase = LongLine::Phase::measuring;
  long_line_.start = data_position_;
  long_line_ends_.clear();
  long_line_ends_.add(line_);
  return Converted::piece;
}

Conversion::Converted Conversion::measure_long_line() {
  const InputFile::Piece piece = input_.read_piece(line_, piece_bytes_);
  if (piece == InputFile::Piece::none) {
    // A last line without a line end is never converted, however long.
    long_line_.phase = LongLine::Phase::none;
    return Converted::data_ended;
  }
  long_line_ends_.add(line_);
  if (piece == InputFile::Piece::part) return Converted::piece;
  input_.seek(long_line_.start);
  long_line_.phase = LongLine::Phase::copying;
  long_line_.kind = long_line_ends_.kind();
  long_line_.line_number = place_line(long_line_.kind);
  long_line_.completed_lines = 0;
  return Converted::piece;
}

Conversion::Converted Conversion::copy_long_line() {
  const InputFile::Piece piece = input_.read_piece(line_, piece_bytes_);
  long_line_.completed_lines += output_.write_part(line_);
  if (piece == InputFile::Piece::part) return Converted::piece;
  // The line has ended; or the file, cut short since the line was measured, and then the line ends
  // here so that the work file holds the lines the table counts.
  output_.end_line();
  data_position_ = input_.position();
  long_line_.phase = LongLine::Phase::none;
  record_line(long_line_ends_.first_bytes(), long_line_.kind, long_line_.line_number,
              long_line_.completed_lines + 1);
  return Converted::line;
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
  keep_summary();
  ++progress_.questions_begun;
  Question& question = table_.entry(progress_.questions_begun);
  question.work_file = progress_.work_file;
  question.question_start = static_cast<int>(line_number + file_lines);
  question.answer_start = 0;
  question.number = table_.keep(question_number_of(line));
  question.summary = {};
  // The summary buffer is kept: text of a question without answer marker begins the next summary.
  progress_.collecting = true;
}

void Conversion::keep_summary() {
  if (!progress_.summary_pending) return;
  progress_.summary_pending = false;
  table_.entry(progress_.questions_begun).summary = table_.keep(progress_.summary_buffer);
}

// line is the whole line or, of a long one, its first kSummaryKeptBytes bytes: a summary that
// takes it passes the collection limit and keeps no more of it.
void Conversion::handle_other_line(std::string_view line, DataLineKind kind, long line_number,
                                   int file_lines) {
  bool in_question = progress_.questions_begun > 0;
  if (progress_.collecting) {
    if (kind == DataLineKind::answer_marker) {
      progress_.collecting = false;
    } else {
      progress_.summary_buffer += ' ';
      progress_.summary_buffer += line;
      // The question's summary is what the buffer holds after its last text line; it is put into
      // the table once, when no further line can change it.
      progress_.summary_pending = true;
      if (progress_.summary_buffer.size() > kSummaryCollectBytes) {
        progress_.collecting = false;
        // The text of a question without answer marker is carried into the next summary; kept
        // whole, each such question would add a line to every later summary.
        progress_.summary_buffer.resize(kSummaryKeptBytes);
        keep_summary();
      }
    }
  }
  if (kind != DataLineKind::answer_marker) return;
  if (in_question) {
    keep_summary();
    Question& question = table_.entry(progress_.questions_begun);
    question.answer_start = static_cast<int>(line_number + file_lines);
  }
  progress_.summary_buffer.clear();
  table_.question_count = progress_.questions_begun;
  progress_.lines_at_last_answer = progress_.lines_read;
}

void Conversion::finish() {
  keep_summary();
  input_.close();
  output_.close();
  table_.set_work_file_line_count(progress_.work_file,
                                  static_cast<int>(progress_.lines_in_work_file));
  table_.work_file_count = progress_.work_file;
  table_.question_count = progress_.questions_begun;
}

void Conversion::reopen_data_file() {
  input_.open_at(chosen_.data_file_name, data_position_);
  if (input_.identity() != data_identity_) {
    input_.close();
    throw data_file_changed(chosen_.data_file_name);
  }
}

void Conversion::seal_list_file(const std::string& name) const {
  date_list_file_after(name, last_change(data_identity_));
  // After the dating: a change from here on is later than the list file, and a reuse sees it.
  const std::optional<FileIdentity> now = identity_of(host_path(chosen_.normalised_data_file_name));
  if (!now || *now != data_identity_) throw data_file_changed(chosen_.data_file_name);
}

void Conversion::abandon() {
  input_.close();
  output_.forget_temp_directory();
  output_.close();
  long_line_.phase = LongLine::Phase::none;
}

}  // namespace memora
