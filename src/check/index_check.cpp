/*
 * Scans index.dat once, handing each line to the text check and then sorting it by position:
 * comment lines are passed over, the next two are headers, and the rest are entries. Entry
 * findings wait in a list of their own and follow the text findings. Entries that resolve to a
 * DATA file are returned even when other lines are in error.
 */
#include "check/index_check.hpp"

#include "check/text_check.hpp"
#include "data/catalogue.hpp"
#include "textfile/failure.hpp"

namespace memora::check {

namespace {

void check_screen_height(long line_number, std::string_view line, Diagnostics& diagnostics) {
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
  TextCheck text(kIndexFileName);
  // Kept apart because the text findings are only handed over by text.end, after the scan has run
  // each_line for every line.
  Diagnostics entries;
  std::vector<ListedDataFile> listed;
  int header_lines = 0;
  auto each_line = [&](long line_number, const ScannedLine& scanned) {
    text.line(line_number, scanned);
    std::string_view line = scanned.head;
    if (is_comment_line(line)) return;
    if (header_lines < 2) {
      // The count rises before the test, so the first header line gives 1 and passes unchecked,
      // and the second gives 2 and has its height checked.
      if (++header_lines == 2) check_screen_height(line_number, line, entries);
      return;
    }
    std::optional<CatalogueEntry> entry = parse_entry_line(line);
    if (!entry) {
      entries.error(kIndexFileName, line_number,
                    std::string(line.empty() ? "empty line among the entry lines"
                                             : "entry line that begins with neither \"#\" "
                                               "nor \"L\"") +
                        "; MEMORA refuses the whole INDEX file");
      return;
    }
    try {
      // When choose_data_file throws, nothing is added, so listed holds only entries with a chosen
      // file. Two entries naming one file give two items.
      listed.push_back({line_number, choose_data_file(*entry)});
    } catch (const Failure& failure) {
      // The empty test must come first, since front() may not be called on an empty field.
      bool names_no_file = entry->file_field.empty() || entry->file_field.front() == ' ';
      entries.error(kIndexFileName, line_number,
                    names_no_file
                        ? "the entry names no DATA file: its file field begins with a blank"
                        : std::string(failure.what()) +
                              "; MEMORA shows its error screen when the entry is chosen");
    }
  };
  try {
    diagnostics.append(text.end(scan_file(kIndexFileName, each_line)));
  } catch (const Failure& failure) {
    diagnostics.error(kIndexFileName, 0, "cannot be read: " + failure.reason());
    // Entry findings gathered before the failure are dropped along with the list.
    return {};
  }
  diagnostics.append(entries);
  if (header_lines < 2) {
    diagnostics.error(kIndexFileName, 0,
                      "the file ends before its second header line, which holds the screen "
                      "height; MEMORA takes it for missing");
  }
  return listed;
}

}  // namespace memora::check
