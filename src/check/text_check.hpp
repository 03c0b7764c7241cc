#pragma once

#include <string>

#include "check/diagnostics.hpp"
#include "check/file_lines.hpp"

namespace memora::check {

// What every file the program reads must be: CP932 text (reported once for a file that is UTF-8
// instead), with nothing after its last line end that the program would silently drop.
void check_text(const std::string& file, const FileLines& text, Diagnostics& diagnostics);

// DATA lines must fit one work-file line, which the program breaks after 120 bytes.
void check_line_lengths(const std::string& file, const FileLines& text, Diagnostics& diagnostics);

// A question or answer text line, which the viewer shows: no wider than the viewer's rows (wider
// lines of 120 bytes or more are check_line_lengths' concern), and without control bytes.
void check_shown_line(const std::string& file, long n, const std::string& line,
                      Diagnostics& diagnostics);

}  // namespace memora::check
