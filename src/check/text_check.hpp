#pragma once

#include <string>

#include "check/diagnostics.hpp"
#include "check/line_scan.hpp"

namespace memora::check {

// What every file the program reads must be: CP932 text (reported once for a file that is UTF-8
// instead), with nothing after its last line end that the program would silently drop. Fed line
// by line; its findings are complete at end().
class TextCheck {
 public:
  explicit TextCheck(std::string file) : file_(std::move(file)) {}

  void line(long n, const ScannedLine& line);
  // The findings, in line order, and then what the program never reads of the file.
  Diagnostics end(const ScannedFile& scanned);

 private:
  void report_non_cp932(long n, const ScannedLine& line, Diagnostics& diagnostics) const;

  std::string file_;
  Diagnostics found_;
  // A line beyond CP932 was seen while the file still looked like UTF-8: whether to report it
  // waits for the verdict on the whole file.
  bool deferred_ = false;
};

// DATA lines must fit one work-file line, which the program breaks after 120 bytes.
void check_line_length(const std::string& file, long n, const ScannedLine& line,
                       Diagnostics& diagnostics);

// A question or answer text line, which the viewer shows: no wider than the viewer's rows (wider
// lines of 120 bytes or more are check_line_length's concern), and without control bytes.
void check_shown_line(const std::string& file, long n, const ScannedLine& line,
                      Diagnostics& diagnostics);

}  // namespace memora::check
