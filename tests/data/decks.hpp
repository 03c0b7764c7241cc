#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/list_file.hpp"
#include "support/scenario.hpp"
#include "textfile/file_identity.hpp"

// DATA files made to measure, and a scenario that converts one of them.
namespace memora::testing::decks {

using Lines = std::vector<std::string>;

inline Lines& operator+=(Lines& lines, const Lines& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// n in four digits, as question numbers are usually written.
inline std::string four_digits(int n) {
  std::string text = std::to_string(10000 + n);
  return text.substr(text.size() - 4);
}

// Question n: its marker line, question_lines lines of question text ("question n", then
// "question n.2", ...), its answer marker line and answer_lines lines of answer ("answer n.1",
// ...). It takes question_lines + answer_lines + 2 DATA lines.
inline Lines question(int n, int question_lines = 1, int answer_lines = 1) {
  Lines lines{"Q#" + four_digits(n) + "#"};
  for (int i = 1; i <= question_lines; ++i) {
    lines.push_back("question " + std::to_string(n) + (i > 1 ? "." + std::to_string(i) : ""));
  }
  lines.push_back("A#" + four_digits(n) + "#");
  for (int i = 1; i <= answer_lines; ++i) {
    lines.push_back("answer " + std::to_string(n) + "." + std::to_string(i));
  }
  return lines;
}

// Questions first to last, each of question_lines + answer_lines + 2 DATA lines.
inline Lines questions(int first, int last, int question_lines = 1, int answer_lines = 1) {
  Lines lines;
  for (int n = first; n <= last; ++n) lines += question(n, question_lines, answer_lines);
  return lines;
}

// Lines first to last (from 1) of lines.
inline Lines slice(const Lines& lines, std::size_t first, std::size_t last) {
  return Lines(lines.begin() + static_cast<long>(first - 1),
               lines.begin() + static_cast<long>(last));
}

// The bytes of a file of UTF-8 lines as the program writes it: CP932, each line ending in CR LF.
inline std::string file_bytes(const Lines& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += sjis(line) + "\r\n";
  return bytes;
}

// The list file of deck.dat: its header, the question lines and one line-count line per work file.
inline std::string list_file(const Lines& question_lines, const std::vector<int>& line_counts,
                             const std::string& data_file_name = "deck.dat") {
  Lines lines{"作業ファイル,問題文開始,解答文開始,問題番号,問題文 (DATAfile=" + data_file_name +
              ")"};
  lines += question_lines;
  for (std::size_t k = 1; k <= line_counts.size(); ++k) {
    int count = line_counts[k - 1];
    std::string digits = std::to_string(count < 1000 ? count + 1000 : count);
    if (count < 1000) digits = digits.substr(1);
    lines.push_back("F" + digits + "    ←第 " + std::to_string(k) + "番目の作業ファイルの行数");
  }
  return file_bytes(lines);
}

// The bytes of a list file with its header as a conversion writes it for the DATA file of that
// name as it is now in the working directory: the name and the file's size and times.
inline std::string as_converted(std::string list_file_bytes,
                                const std::string& data_file_name = "deck.dat") {
  const std::optional<FileIdentity> data = identity_of(data_file_name);
  if (!data) return "(no " + data_file_name + ")";
  return list_file_bytes.replace(0, list_file_bytes.find("\r\n"),
                                 list_file_header(data_file_name, *data));
}

// The bytes of a list file without its header's record of the DATA file's size and times: to
// compare the conversions of equal DATA files written at different moments.
inline std::string without_data_file_record(std::string list_file_bytes) {
  const std::size_t header_end = list_file_bytes.find("\r\n");
  const std::size_t record = list_file_bytes.rfind(" size=", header_end);
  if (header_end == std::string::npos || record == std::string::npos) return list_file_bytes;
  return list_file_bytes.erase(record, header_end - record);
}

// An index.dat whose only entry is deck.dat, "#" form when expected_lines is 0 and "L" form
// otherwise; then the data file.
inline void write_deck(Scenario& s, int screen_height, const Lines& data, int expected_lines = 0) {
  std::string entry = expected_lines == 0
                          ? "#0001 deck.dat  Deck"
                          : "L" + four_digits(expected_lines) + "  0001 deck.dat  Deck";
  s.write_index(screen_height, {entry});
  s.write_data("deck.dat", data);
}

// Chooses deck.dat and starts its conversion: "1" on the DATA file selection, "N" on the reuse
// prompt, both typed ahead.
inline void convert_deck(Scenario& s, int screen_height, const Lines& data,
                         int expected_lines = 0) {
  write_deck(s, screen_height, data, expected_lines);
  s.keys().type_ahead("1N");
}

// Work file k of deck.dat.
inline std::string work_file(int k) {
  std::string digits = std::to_string(1000 + k).substr(1);
  return "temp/DECK." + digits;
}

}  // namespace memora::testing::decks
