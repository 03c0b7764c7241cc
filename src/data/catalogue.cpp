#include "data/catalogue.hpp"

#include "textfile/numbers.hpp"

namespace memora {

namespace {

// Bytes first to last of line, counted from 1; only the bytes present.
std::string_view bytes(std::string_view line, std::size_t first, std::size_t last) {
  if (line.size() < first) return {};
  return line.substr(first - 1, last - first + 1);
}

}  // namespace

bool is_comment_line(std::string_view line) {
  return !line.empty() && line.front() == ';';
}

int screen_height_from_header(std::string_view second_header_line) {
  if (second_header_line.size() < 16) return 0;
  return text_to_number(bytes(second_header_line, 16, 17));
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
  if (line.front() == '#') {
    entry.label = bytes(line, 2, 5);
    entry.file_field = bytes(line, 7, 54);
    entry.title = bytes(line, 7, 78);
    return entry;
  }
  if (line.front() == 'L' || line.front() == 'l') {
    entry.expected_line_count = text_to_number(bytes(line, 2, 5));
    entry.label = bytes(line, 8, 11);
    entry.file_field = bytes(line, 13, 54);
    // The six blanks line a second column written from byte 55 up with that of "#" lines.
    entry.title = std::string(bytes(line, 13, 54)) + "      " + std::string(bytes(line, 55, 78));
    return entry;
  }
  return std::nullopt;
}

}  // namespace memora
