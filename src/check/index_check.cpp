/*
 * Scans index.dat once and hands each line both to the text check and to the index line reader.
 * Entries the reader finds are resolved to DATA files and returned, even when other lines have
 * faults. The text findings are reported first, then those about entry and header lines, and last
 * the fault of a file that ends too early.
 */
#include "check/index_check.hpp"

#include "check/text_check.hpp"
#include "data/catalogue.hpp"
#include "data/index_lines.hpp"
#include "textfile/failure.hpp"

namespace memora::check {

namespace {

// The words of a fault of one line.
std::string fault_of_line(const IndexLine& read) {
  switch (read.fault) {
    case IndexFault::screen_height_cannot_be_laid_out:
      return "screen height " + std::to_string(read.screen_height) +
             " (bytes 16 and 17 of the second header line) cannot be laid out; it must be " +
             screen_height_range();
    case IndexFault::empty_line_among_entries:
      return "empty line among the entry lines; MEMORA refuses the whole INDEX file";
    case IndexFault::entry_of_no_kind:
      return "entry line that begins with neither \"#\" nor \"L\"; MEMORA refuses the whole "
             "INDEX file";
    case IndexFault::none:
    // check_index words this fault itself after asking at_end(), since it concerns the whole file
    // and no single line.
    case IndexFault::ends_before_screen_height:
      break;
  }
  return {};
}

}  // namespace

std::vector<ListedDataFile> check_index(Diagnostics& diagnostics) {
  TextCheck text(kIndexFileName);
  // Held back until the scan is over, because text.end() gives its findings only then and they go
  // first. The limit per file counts both: if diagnostics has nothing on index.dat yet, 80 text
  // findings leave room for 20 of these.
  Diagnostics entries;
  std::vector<ListedDataFile> listed;
  IndexLineReader reader;
  auto each_line = [&](long line_number, const ScannedLine& scanned) {
    text.line(line_number, scanned);
    IndexLine read = reader.next(scanned.head);
    if (read.fault != IndexFault::none)
      entries.error(kIndexFileName, line_number, fault_of_line(read));
    if (!read.entry) return;
    // Caught here so that one bad name costs only its own entry. Otherwise the failure would leave
    // scan_file, and the outer handler would report index.dat as unreadable and return no files.
    try {
      listed.push_back({line_number, choose_data_file(*read.entry)});
    } catch (const Failure& failure) {
      const std::string& field = read.entry->file_field;
      // The test for an empty field comes first because front() needs at least one character.
      bool names_no_file = field.empty() || field.front() == ' ';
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
    // Nothing has been appended yet when the scan fails, so the findings gathered up to then are
    // dropped and this one stands for the file.
    diagnostics.error(kIndexFileName, 0, "cannot be read: " + failure.reason());
    return {};
  }
  diagnostics.append(entries);
  if (reader.at_end() == IndexFault::ends_before_screen_height) {
    diagnostics.error(kIndexFileName, 0,
                      "the file ends before its second header line, which holds the screen "
                      "height; MEMORA takes it for missing");
  }
  return listed;
}

}  // namespace memora::check
