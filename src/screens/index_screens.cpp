/*
 * Reads index.dat into p.catalogue and shows the messages for a file that cannot be used. The
 * first line that is not a comment is read and dropped, the second gives the screen height, and
 * each later one must parse as an entry. Success leads to the file selection; both message screens
 * set exit status 1 and finish.
 */
#include <initializer_list>
#include <optional>
#include <string>

#include "screens/steps.hpp"
#include "textfile/failure.hpp"
#include "textfile/texts.hpp"

namespace memora {

namespace {

constexpr const char* kIndexFileName = "index.dat";

// The next line that is not a comment, counting the lines read; the file must not end before it.
std::string read_header_line(Program& p, int& lines_read) {
  for (;;) {
    std::optional<std::string> line = p.input.read_line();
    if (!line) {
      throw Failure('D', "cannot read the screen height from", kIndexFileName,
                    "it ends before its second line that is not a comment");
    }
    ++lines_read;
    if (!is_comment_line(*line)) return *line;
  }
}

// Prints the lines of an INDEX message below what is on the screen, waits for a key and ends.
Step end_with_message(Program& p, std::initializer_list<const std::string*> lines) {
  for (const std::string* line : lines) p.out.print_line(*line);
  // The result is ignored because the program ends here whether a key came or the keyboard ended.
  p.wait_and_take_key();
  p.exit_status = 1;
  return Step::finished;
}

}  // namespace

Step read_index_file(Program& p) {
  p.failure_handler = FailureHandler::index_missing;
  p.out.clear_screen();
  p.out.print_line(texts().index_reading);
  p.input.open(kIndexFileName);
  int lines_read = 0;
  read_header_line(p, lines_read);
  Catalogue& catalogue = p.catalogue;
  catalogue.screen_height = screen_height_from_header(read_header_line(p, lines_read));
  ++catalogue.read_count;
  // Until here a failure, even a file too short to hold the height, led to show_index_missing;
  // from here on it leads to the error screen.
  p.failure_handler = FailureHandler::error_screen;
  if (!screen_height_can_be_laid_out(catalogue.screen_height)) {
    p.input.close();
    p.closing_note = note_for_screen_height(lines_read, catalogue.screen_height);
    return Step::show_index_malformed;
  }
  catalogue.entries.clear();
  while (std::optional<std::string> line = p.input.read_line()) {
    ++lines_read;
    if (is_comment_line(*line)) continue;
    std::optional<CatalogueEntry> entry = parse_entry_line(*line);
    if (!entry) {
      p.input.close();
      p.closing_note = note_for_entry_line(lines_read, *line);
      return Step::show_index_malformed;
    }
    entry->line_number = lines_read;
    catalogue.entries.push_back(std::move(*entry));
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
