#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace memora {

enum class DataLineKind { question_marker, answer_marker, text };

// A marker's kind shows in its first two bytes and its last one.
inline DataLineKind data_line_kind(std::string_view first_bytes, char last_byte) {
  if (first_bytes.size() < 2 || first_bytes[1] != '#' || last_byte != '#') {
    return DataLineKind::text;
  }
  if (first_bytes[0] == 'Q') return DataLineKind::question_marker;
  if (first_bytes[0] == 'A') return DataLineKind::answer_marker;
  return DataLineKind::text;
}

// "Q#…#" starts a question, "A#…#" its answer; the bytes are compared exactly, so a blank after
// the closing "#" makes a text line. "Q#" and "A#" alone are marker lines. Every DATA line is
// classified, so this is inline.
inline DataLineKind classify_data_line(std::string_view line) {
  return line.empty() ? DataLineKind::text : data_line_kind(line, line.back());
}

// The question number of a question marker line: its bytes 3 to 6, fewer when it is shorter.
std::string_view question_number_of(std::string_view line);

// A line taken in pieces, kept as far as its kind, its question number and a summary need: its
// first bytes (as many as asked for, at least six) and its last byte. So a line of any length is
// classified without being held.
class DataLineEnds {
 public:
  explicit DataLineEnds(std::size_t first_bytes_kept) : kept_(first_bytes_kept) {}

  // A new line begins.
  void clear();
  // The line's next bytes.
  void add(std::string_view piece);
  DataLineKind kind() const;
  // The line's first bytes, all of it when it is no longer than the bytes kept.
  const std::string& first_bytes() const { return first_bytes_; }

 private:
  std::size_t kept_;
  std::string first_bytes_;
  char last_byte_ = 0;
};

}  // namespace memora
