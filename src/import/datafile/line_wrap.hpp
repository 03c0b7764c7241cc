#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "import/datafile/cp932_text.hpp"

namespace memora::import {

// Lines of a DATA file as it is written: each followed by CR LF, all in one string, so that the
// lines of a file are not an allocation each.
struct DataLines {
  std::string text;
  std::size_t count = 0;

  void add(std::string_view line) {
    text.append(line);
    text.append("\r\n");
    ++count;
  }
  void add(const DataLines& lines) {
    text.append(lines.text);
    count += lines.count;
  }
  void clear() {
    text.clear();
    count = 0;
  }
};

// The DATA file lines that show one line of text whole: each at most kViewerLineBytes bytes, the
// bytes of a pane row that the viewer shows. A line is broken at the last place that fits where
// a break reads well: at a blank (which then disappears), or next to a double-byte or half-width
// katakana character, except before closing punctuation (、。」) and after opening brackets; a
// word longer than a line is broken where the line is full. A character is never split. Blanks
// at the end of a line are dropped, and so are those at the start of a continued line. A line
// that could read as a marker line (begins_like_marker) gets a backslash in front: "\A# major".
std::vector<std::string> wrap_line(const EncodedLine& line);
// The same lines, added at the end of lines.
void append_wrapped_line(const EncodedLine& line, DataLines& lines);

}  // namespace memora::import
