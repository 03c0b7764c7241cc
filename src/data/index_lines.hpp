#pragma once

#include <optional>
#include <string_view>

#include "data/catalogue.hpp"

namespace memora {

// What a line of index.dat is to MEMORA, by its place in the file and its first byte.
enum class IndexLineKind {
  comment,        // first byte ";", wherever it stands
  title,          // the first line that is not a comment
  screen_height,  // the second: its bytes 16 and 17 hold the screen height
  entry,          // a "#", "L" or "l" line after the two header lines
  not_an_entry,   // any other line after them
};

// Why MEMORA refuses index.dat. Each program words these in its own way.
enum class IndexFault {
  none,
  screen_height_cannot_be_laid_out,  // the height of the second header line (IndexLine)
  empty_line_among_entries,          // an empty line after the header lines (IndexLine)
  entry_of_no_kind,                  // a line there that begins with neither "#", "L" nor ";"
  ends_before_screen_height,         // the file ends before its second header line (at_end)
};

// One line of index.dat as MEMORA reads it.
struct IndexLine {
  IndexLineKind kind = IndexLineKind::comment;
  int number = 0;                       // its line in the file, from 1
  int screen_height = 0;                // of the screen_height line
  std::optional<CatalogueEntry> entry;  // of an entry line, its line_number set
  IndexFault fault = IndexFault::none;
};

// The one walk over index.dat's lines: handed the lines in file order (without their line
// ends), it tells what each one is. Which faults end the reading is the reader's choice: MEMORA
// stops at the first, memora-check reports them all.
class IndexLineReader {
 public:
  IndexLine next(std::string_view line);
  // What the end of the file after the lines handed so far makes of it.
  IndexFault at_end() const;

 private:
  int lines_ = 0;
  int header_lines_ = 0;
};

}  // namespace memora
