/*
 * Reads index.dat into the catalogue and shows the messages for a missing or malformed one. Two
 * header lines come first, the second giving the screen height, then the entries; one
 * IndexLineReader sees each line read in order, comments included. Both message steps wait for a
 * key and end with exit status 1.
 */
#include <initializer_list>
#include <optional>
#include <string>

#include "data/index_lines.hpp"
#include "screens/steps.hpp"
#include "textfile/failure.hpp"
#include "textfile/texts.hpp"

namespace memora {

namespace {

constexpr const char* kIndexFileName = "index.dat";

// The next header line; the file must not end before it.
IndexLine read_header_line(Program& p, IndexLineReader& reader) {
  for (;;) {
    std::optional<std::string> line = p.input.read_line();
    if (!line) {
      throw Failure('D', "cannot read the screen height from", kIndexFileName,
                    "it ends before its second line that is not a comment");
    }
    IndexLine read = reader.next(*line);
    if (read.kind != IndexLineKind::comment) return read;
  }
}

// Prints the lines of an INDEX message below what is on the screen, waits for a key and ends.
Step end_with_message(Program& p, std::initializer_list<const std::string*> lines) {
  for (const std::string* line : lines) p.out.print_line(*line);
  p.wait_and_take_key();
  p.exit_status = 1;
  return Step::finished;
}

}  // namespace

Step read_index_file(Program& p) {
  // Covers opening the file and reading both header lines; once these are read, the handler
  // changes to the error screen.
  p.failure_handler = FailureHandler::index_missing;
  p.out.clear_screen();
  p.out.print_line(texts().index_reading);
  p.input.open(kIndexFileName);
  IndexLineReader reader;
  // Called for its effect on the reader: the first header line must pass before the height line.
  read_header_line(p, reader);
  IndexLine height = read_header_line(p, reader);
  Catalogue& catalogue = p.catalogue;
  catalogue.screen_height = height.screen_height;
  ++catalogue.read_count;
  p.failure_handler = FailureHandler::error_screen;
  if (height.fault == IndexFault::screen_height_cannot_be_laid_out) {
    p.input.close();
    p.closing_note = note_for_screen_height(height.number, height.screen_height);
    return Step::show_index_malformed;
  }
  // Old entries are dropped only after the height has been accepted.
  catalogue.entries.clear();
  while (std::optional<std::string> line = p.input.read_line()) {
    IndexLine read = reader.next(*line);
    if (read.kind == IndexLineKind::comment) continue;
    // A line that is neither comment nor entry stops the reading; the entries before it stay in
    // the catalogue.
    if (!read.entry) {
      p.input.close();
      p.closing_note = note_for_entry_line(read.number, *line);
      return Step::show_index_malformed;
    }
    catalogue.entries.push_back(std::move(*read.entry));
  }
  return Step::enter_file_selection;
}

Step show_index_missing(Program& p) {
  p.closing_note = p.failure_note;
  return end_with_message(
      p, {&texts().index_missing_1, &texts().index_missing_2, &texts().press_any_key});
}

Step show_index_malformed(Program& p) {
  return end_with_message(
      p, {&texts().index_malformed_1, &texts().index_malformed_2, &texts().press_any_key});
}

}  // namespace memora
