/*
 * Classifies index.dat lines by counting them as they are handed in, and returns faults in the
 * result, so the caller may go on after one. The counts are never reset, so each pass over a file
 * needs a fresh reader.
 */
#include "data/index_lines.hpp"

namespace memora {

IndexLine IndexLineReader::next(std::string_view line) {
  IndexLine result;
  // Counted before the comment check, so numbers match the file.
  result.number = ++lines_;
  if (is_comment_line(line)) {
    result.kind = IndexLineKind::comment;
    return result;
  }
  if (header_lines_ < 2) {
    if (++header_lines_ == 1) {
      result.kind = IndexLineKind::title;
      return result;
    }
    result.kind = IndexLineKind::screen_height;
    result.screen_height = screen_height_from_header(line);
    if (!screen_height_can_be_laid_out(result.screen_height)) {
      result.fault = IndexFault::screen_height_cannot_be_laid_out;
    }
    return result;
  }
  result.entry = parse_entry_line(line);
  if (!result.entry) {
    result.kind = IndexLineKind::not_an_entry;
    result.fault =
        line.empty() ? IndexFault::empty_line_among_entries : IndexFault::entry_of_no_kind;
    return result;
  }
  result.kind = IndexLineKind::entry;
  // parse_entry_line leaves this at 0.
  result.entry->line_number = result.number;
  return result;
}

IndexFault IndexLineReader::at_end() const {
  return header_lines_ < 2 ? IndexFault::ends_before_screen_height : IndexFault::none;
}

}  // namespace memora
