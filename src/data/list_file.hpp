#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "data/question_table.hpp"
#include "textfile/file_identity.hpp"
#include "textfile/input_file.hpp"
#include "textfile/line_parts.hpp"

namespace memora {

// The list file: a header naming the DATA file, one line per question, then one line per work
// file giving its line count. A later run reads it back instead of converting the DATA file.

// The header: the columns' names and the DATA file's name, then what the DATA file was when its
// lines were read, " size=N modified=S.N changed=S.N" (seconds and nanoseconds). A reuse compares
// that with the file as it is; an earlier version of the program drops the header unread.
std::string list_file_header(std::string_view data_file_name, const FileIdentity& data_file);

// What a list file's header says of its DATA file: its name, and the size and times it had, which
// a header written by an earlier version of the program does not give.
struct DataFileRecord {
  long long size = 0;
  timespec modified{};
  timespec changed{};
};
struct ListFileHeader {
  std::string_view data_file_name;
  std::optional<DataFileRecord> data_file;
};
// Nothing when the line is no header a conversion writes.
std::optional<ListFileHeader> read_list_file_header(std::string_view line);

// The name the list file is written under until it is complete, when it is renamed to the list
// file's name: the list file's name and ".new". No DATA file has a work file or list file of that
// name, since a base name never holds a ".".
std::string list_file_temporary_name(std::string_view list_file_name);

// "003, 2, 5,0012, summary…": work file in three digits, the two start lines, the question
// number and the first 90 bytes of the summary, the whole cut to 100 bytes.
std::string list_file_question_line(int work_file, int question_start, int answer_start,
                                    std::string_view question_number, std::string_view summary);
// The same line, added to the end of line.
void append_list_file_question_line(std::string& line, int work_file, int question_start,
                                    int answer_start, std::string_view question_number,
                                    std::string_view summary);
// The line a conversion's question gets, made in line (whose storage is reused) from the fields
// the question list shows, so that a reuse shows what the conversion did: a question whose answer
// marker never came has answer start line 0, and a question with a second answer marker keeps its
// summary.
std::string_view list_file_question_line(const Question& question, std::string& line);

// The same line written at `at`, which has room for kListFileQuestionLineBytes: returns its end.
// A conversion writes its list file this way, straight into the output's block.
inline constexpr std::size_t kListFileQuestionLineBytes = 100;
char* write_list_file_question_line(char* at, const Question& question);

// "F412    ←第 1番目の作業ファイルの行数". A count of 1000 or more is written whole, since three
// digits would make a reuse see a wrong count; the reader takes every digit.
std::string list_file_line_count_line(int work_file, int line_count);

// A question line read back: its fields (the texts are views of line), or nothing when its fourth
// comma is not among its first 60 bytes. A number above 65535 raises Failure 'I'; one written
// without a sign reads as the unsigned number it is, up to 65535, as a line count does. The
// question number ends at the fourth comma, unless the line gives the number's length (the blanks
// before its answer start line), or that makes a number and a summary no conversion writes and the
// question line was written for a number of four bytes holding a comma (docs/list_file_reuse.md).
// A question line written here reads back with the question number it was written with.
std::optional<Question> parse_list_file_question_line(std::string_view line);

// What a question line holds up to its fourth comma: the three number fields, read as
// parse_list_file_question_line reads them, and where the question number and its comma lie. A
// reading that checks every line needs no more; question_of_line makes the record.
struct QuestionLineFields {
  int work_file = 0;
  int question_start = 0;
  int answer_start = 0;
  std::size_t number_start = 0;  // the byte after the third comma
  std::size_t fourth_comma = 0;  // the comma that ends the question number
  // The line gives the number's length (a number holding a comma): it ends at that comma.
  bool number_length_given = false;
};
// The fields, or nothing when the fourth comma is not among the first 60 bytes; Failure 'I' as
// parse_list_file_question_line.
std::optional<QuestionLineFields> read_question_line_fields(std::string_view line);
// The record of a question line from the fields read from it.
Question question_of_line(std::string_view line, const QuestionLineFields& fields);

// Whether a line of the list file after its header is a line-count line ("F" first), and its count:
// all the digits after the "F", however many the count needs, unsigned unless a sign is written.
// Failure 'I' above 65535.
bool is_line_count_line(std::string_view line);
int parse_line_count(std::string_view line);

// How far the lines of a list file after its header have been read: each kind of line is
// numbered in its own order, and the questions' work-file numbers must all have a line count.
struct ListFileTally {
  int question_lines = 0;
  int line_count_lines = 0;
  int lowest_work_file = 1;
  int highest_work_file = 0;

  // False for a question in a work file that has no line-count line (none, or a list file cut
  // short), whose answer would show cut off.
  bool work_files_counted() const {
    return lowest_work_file >= 1 && highest_work_file <= line_count_lines;
  }
};

// Reads lines until the end (true) or a question line without its four commas (false), counting
// them in tally: on_question(q, fields, line) for the q-th question line (question_of_line makes
// its record, its texts views of the line, whose bytes the caller keeps alive), on_line_count(k,
// count) for the k-th line-count line. next_line gives a line as a string_view, or nothing at the
// end. A number above 65535 raises Failure 'I'. The one home of the rules a reuse reads a list
// file's lines by.
template <typename NextLine, typename OnQuestion, typename OnLineCount>
bool take_list_file_lines(NextLine next_line, ListFileTally& tally, OnQuestion on_question,
                          OnLineCount on_line_count) {
  while (const std::optional<std::string_view> line = next_line()) {
    if (is_line_count_line(*line)) {
      on_line_count(++tally.line_count_lines, parse_line_count(*line));
      continue;
    }
    const std::optional<QuestionLineFields> read = read_question_line_fields(*line);
    if (!read) return false;
    tally.lowest_work_file = std::min(tally.lowest_work_file, read->work_file);
    tally.highest_work_file = std::max(tally.highest_work_file, read->work_file);
    on_question(++tally.question_lines, *read, *line);
  }
  return true;
}

// Fills table with the lines of a list file after its header, as a reuse reads them: each
// question line an entry, each line-count line the count of the next work file. False when the
// list file is malformed: a question line without its four commas, or a question in a work file
// that has no line-count line. A number above 65535 raises Failure 'I'.
template <typename NextLine>
bool read_list_file_lines(NextLine next_line, QuestionTable& table) {
  ListFileTally tally;
  const bool whole = take_list_file_lines(
      next_line, tally,
      [&](int q, const QuestionLineFields& fields, std::string_view line) {
        table.entry(q) = question_of_line(line, fields);
      },
      [&](int k, int count) { table.set_work_file_line_count(k, count); });
  if (!whole || !tally.work_files_counted()) return false;
  table.question_count = tally.question_lines;
  table.work_file_count = tally.line_count_lines;
  return true;
}

// The same reading of a mapped list file's lines: every line is read and checked now, but a
// question's record is made only when the table is first asked for it (QuestionTable::defer),
// from the line again. The table, which must have no entries, keeps the mapping. A large file's
// lines are checked in parts on several processors (line_parts_for), with the outcome of one
// reading from the start: the first failure in the file's order, the same table.
bool read_list_file_lines(const MappedLines& lines, QuestionTable& table);
// The same, read with the helpers made early where they wait.
bool read_list_file_lines(const MappedLines& lines, QuestionTable& table, EarlyHelpers& helpers);
// The same in the parts given.
bool read_list_file_lines(const MappedLines& lines, QuestionTable& table, LineParts parts,
                          EarlyHelpers* helpers = nullptr);

}  // namespace memora
