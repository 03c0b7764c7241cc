#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/chosen_data_file.hpp"
#include "data/data_line.hpp"
#include "data/question_table.hpp"
#include "data/work_file_limits.hpp"
#include "data/work_file_lock.hpp"
#include "textfile/file_identity.hpp"
#include "textfile/input_file.hpp"
#include "textfile/output_file.hpp"

namespace memora {

// How far a conversion has got.
struct ConversionProgress {
  long lines_read = 0;            // DATA lines read
  int work_file = 1;              // the work file being written
  long lines_in_work_file = 0;    // lines written to it, as the file counts them
  int questions_begun = 0;        // question marker lines read
  bool collecting = false;        // question text still goes into the summary
  std::string summary_buffer;     // the current question's summary so far, its first 91 bytes
  bool summary_pending = false;   // the buffer holds text the question table does not yet have
  long lines_at_last_answer = 0;  // lines_read when the latest answer marker was handled
};

// Turns a DATA file into work files of about 400 lines and fills the question table, one line at
// a time so that the screens can run in between. Only the question table is kept in memory, never
// the DATA text: a line longer than a piece is handled a piece at a time, so neither memory nor
// the time between two calls grows with the length of a line.
class Conversion {
 public:
  // Lines shorter than this are read whole; others go in pieces of this size (a line of exactly
  // this length too, since a full piece is delivered before its line end is seen).
  static constexpr std::size_t kPieceBytes = 64 * 1024;

  Conversion(InputFile& input, OutputFile& output, QuestionTable& table,
             std::size_t piece_bytes = kPieceBytes)
      : input_(input), output_(output), table_(table), piece_bytes_(piece_bytes) {}

  // What a call of convert_line got done.
  enum class Converted {
    line,        // a whole DATA line
    piece,       // a piece of a long line; the next call goes on with it
    data_ended,  // the DATA file has no further line
  };

  // Resets the progress, opens the DATA file, takes the lock of its work files for the
  // conversion and creates work file 1. Failure 'F', with nothing in TEMP changed, when another
  // MEMORA holds the lock.
  void start(const ChosenDataFile& chosen, WorkFileLock& lock);
  // Reads, handles and copies one DATA line, or one piece of a long one.
  Converted convert_line();
  // Converts DATA lines as convert_line does, one after another, and calls go_on() after each
  // whole line: the caller decides there, between two lines, whether the next follows. Returns
  // what the last convert_line got done: a line after which go_on() said no, a piece, or the
  // end of the DATA file. The lines between two decisions run in one loop, not one call each.
  template <class GoOn>
  Converted convert_lines(GoOn&& go_on);
  // The DATA file has ended: closes the last work file and records the counts. The listing of
  // TEMP is kept for the list file, which is created and renamed there next.
  void finish();

  // The viewer needs the input file: the DATA file is closed between two lines, and reopened
  // after the lines already converted.
  void close_data_file() { input_.close(); }
  bool data_file_open() const { return input_.is_open(); }
  // Failure 'F' when the DATA file is no longer the file the conversion began to read.
  void reopen_data_file();
  // The list file has been written under name: it is dated after the DATA file's last change,
  // so that a reuse can tell an edit made since, and the DATA file compared with the file the
  // conversion read. Failure 'F' when it has changed: what the work files hold may be a splice of
  // two versions, and the list file must not be given its name.
  void seal_list_file(const std::string& name) const;
  // The user has left: whatever the conversion holds open is closed as it stands.
  void abandon();

  const ConversionProgress& progress() const { return progress_; }
  // The DATA file as it was when the conversion opened it.
  const FileIdentity& data_identity() const { return data_identity_; }

 private:
  // A line longer than a piece. It is read to its end first, since its kind decides the work file
  // it goes to and a last line without a line end is never copied; then it is read again from its
  // start and copied piece by piece.
  struct LongLine {
    enum class Phase { none, measuring, copying };
    Phase phase = Phase::none;
    std::uint64_t start = 0;  // where it begins in the DATA file
    DataLineKind kind = DataLineKind::text;
    long line_number = 0;     // its first line in the work file
    int completed_lines = 0;  // work-file lines its pieces have completed so far
  };

  // Reads, handles and copies a line without control bytes, whole in the input block.
  void convert_plain_line(std::string_view line);
  // convert_line for any other line, or for the next piece of a long one.
  Converted convert_other_line();
  Converted begin_long_line();
  Converted measure_long_line();
  Converted copy_long_line();
  // Starts the next work file when a question marker line arrives at a full one; returns the
  // line number the line of that kind gets.
  long place_line(DataLineKind kind) {
    if (kind == DataLineKind::question_marker &&
        progress_.lines_in_work_file >= kWorkFileSplitLines) [[unlikely]] {
      begin_next_work_file();
    }
    return progress_.lines_in_work_file + 1;
  }
  // Counts a line that took file_lines lines of its work file and fills the question table.
  void record_line(std::string_view first_bytes, DataLineKind kind, long line_number,
                   int file_lines) {
    ++progress_.lines_read;
    // A line of 120 bytes or more takes several lines of the work file; line numbers count those.
    progress_.lines_in_work_file += file_lines;
    if (kind == DataLineKind::question_marker) {
      handle_question_marker(first_bytes, line_number, file_lines);
    } else if (progress_.collecting || kind == DataLineKind::answer_marker) {
      // Most lines are answer text, which changes nothing of the table.
      handle_other_line(first_bytes, kind, line_number, file_lines);
    }
  }
  void begin_next_work_file();
  // Kept out of convert_line: inlined there, the registers it needs would be saved and restored
  // for every line, though few lines are question markers.
  [[gnu::noinline]] void handle_question_marker(std::string_view line, long line_number,
                                                int file_lines);
  void handle_other_line(std::string_view line, DataLineKind kind, long line_number,
                         int file_lines);
  // Puts the current question's summary into the table, when a text line has changed it since.
  void keep_summary();

  // Collection of the summary stops with the first line that makes it longer than this.
  static constexpr std::size_t kSummaryCollectBytes = 90;
  // What a summary keeps: more than the list (63 bytes) and the list file (90) ever show, and one
  // byte past the collection limit, so that a kept summary is still known to have passed it. Of a
  // long line, as much is kept: a summary never takes more of it.
  static constexpr std::size_t kSummaryKeptBytes = kSummaryCollectBytes + 1;

  InputFile& input_;
  OutputFile& output_;
  QuestionTable& table_;
  std::size_t piece_bytes_;
  ChosenDataFile chosen_;
  ConversionProgress progress_;
  std::uint64_t data_position_ = 0;  // where the next DATA line begins
  FileIdentity data_identity_;       // the DATA file as it was opened at the start
  std::string line_;                 // the DATA line being handled, or a piece of it
  LongLine long_line_;
  DataLineEnds long_line_ends_{kSummaryKeptBytes};
};

// Inline, so that a caller's go_on() and the line path make one loop: almost every DATA line is
// a plain line, handled without a call.
inline void Conversion::convert_plain_line(std::string_view line) {
  data_position_ = input_.position();
  const DataLineKind kind = classify_data_line(line);
  const long line_number = place_line(kind);
  record_line(line, kind, line_number, output_.write_plain_line_of_block(line));
}

template <class GoOn>
Conversion::Converted Conversion::convert_lines(GoOn&& go_on) {
  for (;;) {
    if (long_line_.phase == LongLine::Phase::none) [[likely]] {
      if (const std::optional<std::string_view> plain = input_.next_plain_line(piece_bytes_)) {
        convert_plain_line(*plain);
        if (go_on()) continue;
        return Converted::line;
      }
    }
    const Converted converted = convert_other_line();
    if (converted != Converted::line || !go_on()) return converted;
  }
}

}  // namespace memora
