#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/chosen_data_file.hpp"
#include "data/question_table.hpp"
#include "textfile/input_file.hpp"
#include "textfile/output_file.hpp"

namespace memora {

enum class DataLineKind { question_marker, answer_marker, text };

// "Q#…#" starts a question, "A#…#" its answer; the bytes are compared exactly, so a blank after
// the closing "#" makes a text line. "Q#" and "A#" alone are marker lines.
DataLineKind classify_data_line(std::string_view line);

// How far a conversion has got.
struct ConversionProgress {
  long lines_read = 0;            // DATA lines read
  int work_file = 1;              // the work file being written
  long lines_in_work_file = 0;    // lines written to it, as the file counts them
  int questions_begun = 0;        // question marker lines read
  bool collecting = false;        // question text still goes into the summary
  std::string summary_buffer;     // the current question's summary so far, its first 91 bytes
  long lines_at_last_answer = 0;  // lines_read when the latest answer marker was handled
};

// Turns a DATA file into work files of about 400 lines and fills the question table, one line at
// a time so that the screens can run in between. Only the question table is kept in memory, never
// the DATA text.
class Conversion {
 public:
  Conversion(InputFile& input, OutputFile& output, QuestionTable& table)
      : input_(input), output_(output), table_(table) {}

  // Resets the progress, opens the DATA file and creates work file 1.
  void start(const ChosenDataFile& chosen);
  // Reads, handles and copies one DATA line. False when the DATA file has no further line.
  bool convert_line();
  // The DATA file has ended: closes the last work file and records the counts.
  void finish();

  // The viewer needs the input file: the DATA file is closed, and reopened after the lines
  // already converted.
  void close_data_file() { input_.close(); }
  void reopen_data_file();
  // The user has left: whatever the conversion holds open is closed as it stands.
  void abandon();

  const ConversionProgress& progress() const { return progress_; }

 private:
  void begin_next_work_file();
  void handle_question_marker(std::string_view line, long line_number, int file_lines);
  void handle_other_line(std::string_view line, DataLineKind kind, long line_number,
                         int file_lines);

  InputFile& input_;
  OutputFile& output_;
  QuestionTable& table_;
  ChosenDataFile chosen_;
  ConversionProgress progress_;
  std::uint64_t data_position_ = 0;
  std::string line_;  // the DATA line being handled
};

}  // namespace memora
