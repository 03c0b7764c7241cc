#include "check/index_check.hpp"

#include "check/file_lines.hpp"
#include "check/text_check.hpp"
#include "data/catalogue.hpp"
#include "textfile/failure.hpp"

namespace memora::check {

namespace {

void check_screen_height(long line_number, const std::string& line, Diagnostics& diagnostics) {
  int height = screen_height_from_header(line);
  if (!screen_height_can_be_laid_out(height)) {
    diagnostics.error(kIndexFileName, line_number,
                      "screen height " + std::to_string(height) +
                          " (bytes 16 and 17 of the second header line) cannot be laid out; it "
                          "must be " +
                          screen_height_range());
  }
}

}  // namespace

std::vector<ListedDataFile> check_index(Diagnostics& diagnostics) {
  FileLines text;
  try {
    text = read_file_lines(kIndexFileName);
  } catch (const Failure& failure) {
    diagnostics.error(kIndexFileName, 0,
                      "cannot be read: " + failure_reason(failure, kIndexFileName));
    return {};
  }
  check_text(kIndexFileName, text, diagnostics);

  std::vector<ListedDataFile> listed;
  int header_lines = 0;
  for (std::size_t i = 0; i < text.lines.size(); ++i) {
    const std::string& line = text.lines[i];
    long line_number = static_cast<long>(i + 1);
    if (is_comment_line(line)) continue;
    if (header_lines < 2) {
      if (++header_lines == 2) check_screen_height(line_number, line, diagnostics);
      continue;
    }
    std::optional<CatalogueEntry> entry = parse_entry_line(line);
    if (!entry) {
      diagnostics.error(kIndexFileName, line_number,
                        std::string(line.empty() ? "empty line among the entry lines"
                                                 : "entry line that begins with neither \"#\" "
                                                   "nor \"L\"") +
                            "; MEMORA refuses the whole INDEX file");
      continue;
    }
    try {
      listed.push_back({line_number, choose_data_file(*entry)});
    } catch (const Failure& failure) {
      bool names_no_file = entry->file_field.empty() || entry->file_field.front() == ' ';
      diagnostics.error(kIndexFileName, line_number,
                        names_no_file
                            ? "the entry names no DATA file: its file field begins with a blank"
                            : std::string(failure.what()) +
                                  "; MEMORA shows its error screen when the entry is chosen");
    }
  }
  if (header_lines < 2) {
    diagnostics.error(kIndexFileName, 0,
                      "the file ends before its second header line, which holds the screen "
                      "height; MEMORA takes it for missing");
  }
  return listed;
}

}  // namespace memora::check
