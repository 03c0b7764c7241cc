/*
 * Tells question and answer marker lines from other text, in either case and in ASCII or
 * full-width forms, with one test for a whole line and a looser one for its beginning.
 */
#include "import/marker_lines.hpp"

#include "import/source_text.hpp"

namespace memora::import {

namespace {

// The ASCII letter or "#" a marker character stands for, upper-cased; 0 for any other.
char marker_char(char32_t code) {
  switch (code) {
    case U'Q':
    case U'q':
    case U'Ｑ':
    case U'ｑ':
      return 'Q';
    case U'A':
    case U'a':
    case U'Ａ':
    case U'ａ':
      return 'A';
    case U'#':
    case U'＃':
      return '#';
    default:
      return 0;
  }
}

}  // namespace

// Trailing blanks are ignored but leading ones are not: "Q#12# " is a question, while " Q#12#" and
// "Q#12" are none.
MarkerKind lenient_marker_kind(std::u32string_view line) {
  while (!line.empty() && is_blank(line.back())) line.remove_suffix(1);
  if (line.size() < 2 || marker_char(line[1]) != '#') return MarkerKind::none;
  if (line.size() > 2 && marker_char(line.back()) != '#') return MarkerKind::none;
  switch (marker_char(line[0])) {
    case 'Q':
      return MarkerKind::question;
    case 'A':
      return MarkerKind::answer;
    default:
      return MarkerKind::none;
  }
}

// Needs no closing "#" and skips leading blanks, so "  q#12" counts here.
bool begins_like_marker(std::u32string_view line) {
  std::size_t i = 0;
  while (i < line.size() && is_blank(line[i])) ++i;
  if (line.size() - i < 2) return false;
  char letter = marker_char(line[i]);
  return (letter == 'Q' || letter == 'A') && marker_char(line[i + 1]) == '#';
}

}  // namespace memora::import
