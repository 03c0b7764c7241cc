/*
 * Cuts index.dat lines into catalogue fields by fixed byte columns and checks the screen height
 * against its limits. No state is kept between calls, so telling header lines from entry lines is
 * left to the caller.
 */
#include "data/catalogue.hpp"

#include "textfile/numbers.hpp"

namespace memora {

namespace {

// The bytes of line in columns; only the bytes present.
std::string_view bytes(std::string_view line, ByteColumns columns) {
  // A start beyond the end would make substr throw. A line of 3 bytes asked for columns 2 to 5
  // gives its last 2.
  if (line.size() < columns.first) return {};
  return line.substr(columns.first - 1, columns.width());
}

}  // namespace

bool is_comment_line(std::string_view line) {
  return !line.empty() && line.front() == ';';
}

int screen_height_from_header(std::string_view second_header_line) {
  if (second_header_line.size() < index_columns::kScreenHeight.first) return 0;
  return text_to_number(bytes(second_header_line, index_columns::kScreenHeight));
}

bool screen_height_can_be_laid_out(int screen_height) {
  return screen_height >= kFewestScreenRows && screen_height <= kMostScreenRows;
}

std::string screen_height_range() {
  return std::to_string(kFewestScreenRows) + " to " + std::to_string(kMostScreenRows);
}

std::optional<CatalogueEntry> parse_entry_line(std::string_view line) {
  if (line.empty()) return std::nullopt;
  CatalogueEntry entry;
  using namespace index_columns;
  if (line.front() == '#') {
    entry.label = bytes(line, kLabel);
    // File field and title both start at byte 7, so the title shown begins with the file name.
    entry.file_field = bytes(line, kFileField);
    entry.title = bytes(line, kTitle);
    return entry;
  }
  // A full line gives a title of 42 + 6 + 24 = 72 bytes, as wide as bytes 7 to 78.
  if (line.front() == 'L' || line.front() == 'l') {
    entry.expected_line_count = text_to_number(bytes(line, kLineCount));
    entry.label = bytes(line, kLineCountLabel);
    entry.file_field = bytes(line, kLineCountFileField);
    // The six blanks line a second column written from byte 55 up with that of "#" lines.
    entry.title = std::string(bytes(line, kLineCountFileField)) + "      " +
                  std::string(bytes(line, kLineCountSecondColumn));
    return entry;
  }
  return std::nullopt;
}

}  // namespace memora
