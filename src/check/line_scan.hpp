#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "data/data_line.hpp"
#include "data/marker_intent.hpp"
#include "encoding/utf8.hpp"

namespace memora::check {

// The most bytes of a line memora-check holds: a longer line is read in pieces of this size, and
// only its first piece is kept, so that memory does not grow with a line's length.
inline constexpr std::size_t kHeldLineBytes = 64 * 1024;

// One line of a file as the checks need to know it, gathered piece by piece.
struct ScannedLine {
  std::string_view head;  // the line, or its first kHeldLineBytes bytes when it is longer
  std::uint64_t bytes = 0;
  // The breaks the work files' line breaker makes in the line (a backspace takes a column back, a
  // CR returns to the line's start): it takes one work-file line more.
  long work_file_breaks = 0;
  std::uint64_t control_bytes = 0;  // C0 controls and DEL
  std::uint64_t first_control = 0;  // the offset of the first of them
  unsigned char first_control_byte = 0;
  std::optional<std::uint64_t> first_non_cp932;  // the offset of the first byte that starts no
                                                 // CP932 character
  unsigned char non_cp932_byte = 0;
  bool ascii = true;
  bool utf8 = false;  // well-formed UTF-8 with a multi-byte character; only looked for when asked
  DataLineKind kind = DataLineKind::text;
  std::optional<MeantMarker> meant_marker;  // what the line reads as by the marker rule
  // The file up to this line, this line included, may still be UTF-8: no line beyond ASCII so
  // far was anything else.
  bool file_may_be_utf8 = true;
};

// Gathers a ScannedLine from the pieces of one line.
class LineScanner {
 public:
  void begin(bool look_for_utf8);
  void add(std::string_view piece);
  // The line's facts; head is its first piece.
  const ScannedLine& finish(std::string_view head);
  // The line read as UTF-8, when it was looked for.
  const Utf8Line& utf8() const { return utf8_; }

 private:
  void characters(std::string_view piece, std::size_t from);
  void character(std::string_view bytes, std::uint64_t offset);

  ScannedLine line_;
  bool look_for_utf8_ = false;
  Utf8Line utf8_;
  bool lead_pending_ = false;  // a piece ended with a CP932 lead byte
  char pending_lead_ = 0;
  MarkerIntent marker_;
  char last_byte_ = 0;
  int work_file_column_ = 0;
};

// What scan_file found of the file as a whole: what the program never reads of it (the bytes
// after its last line end, an unfinished last line, or from a NUL byte on; a lone MS-DOS
// end-of-file mark 0x1A after the last line end counts as nothing unread), and whether it is
// UTF-8.
struct ScannedFile {
  long lines = 0;
  std::uint64_t unread_bytes = 0;
  bool nul_ends_file = false;  // a NUL byte in the unread part ended the reading
  // Every line beyond ASCII is UTF-8 and one at least holds a multi-byte character: the first
  // such line. 0 for any other file.
  long first_utf8_line = 0;
  // The first line beyond ASCII that is not UTF-8, 0 when there is none.
  long first_line_not_utf8 = 0;
};

// Reads the file the program would open under name (MS-DOS rules: case-insensitive, ".DAT"
// added to a name without ".") line by line as the program does, and hands each line to
// each_line with its number (from 1). Stops after line last_line when it is given. Raises the
// program's Failure 'F' when the file cannot be opened.
ScannedFile scan_file(std::string_view name,
                      const std::function<void(long, const ScannedLine&)>& each_line,
                      long last_line = 0);

}  // namespace memora::check
