#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace memora {

// One DATA file as index.dat lists it.
struct CatalogueEntry {
  std::string label;       // at most 4 bytes, shown after "#"
  std::string title;       // at most 72 bytes, shown after the label
  std::string file_field;  // the DATA file name is its beginning, up to its first blank
  int expected_line_count = 0;
  int line_number = 0;  // its line in index.dat, from 1, for messages that point at it
};

// The entries of index.dat and the screen height it gives.
struct Catalogue {
  int screen_height = 0;
  std::vector<CatalogueEntry> entries;  // entry j (from 1) is entries[j - 1]
  int read_count = 0;                   // how many times the header lines have been read

  int entry_count() const { return static_cast<int>(entries.size()); }
  const CatalogueEntry& entry(int j) const { return entries.at(static_cast<std::size_t>(j - 1)); }
};

// Where the fields of index.dat's lines stand, in bytes counted from 1: MEMORA reads them there
// and memora-import writes them there.
struct ByteColumns {
  std::size_t first = 0;
  std::size_t last = 0;
  constexpr std::size_t width() const { return last - first + 1; }
};
namespace index_columns {
inline constexpr ByteColumns kScreenHeight{16, 17};  // of the second header line
// A "#" line: "#", the label, a blank, the file name, its title.
inline constexpr ByteColumns kLabel{2, 5};
inline constexpr ByteColumns kFileField{7, 54};  // the DATA file name up to its first blank
inline constexpr ByteColumns kTitle{7, 78};      // what the DATA file selection shows
// An "L" line: "L", the expected line count, two blanks, the label, a blank, the file name, a
// second column of title.
inline constexpr ByteColumns kLineCount{2, 5};
inline constexpr ByteColumns kLineCountLabel{8, 11};
inline constexpr ByteColumns kLineCountFileField{13, 54};
inline constexpr ByteColumns kLineCountSecondColumn{55, 78};
}  // namespace index_columns

// A line whose first byte is ";" is ignored wherever it stands.
bool is_comment_line(std::string_view line);

// The screen height from bytes 16 and 17 of the second header line; 0 for a shorter line.
int screen_height_from_header(std::string_view second_header_line);

// The screen heights the question list and the viewer can lay out: the viewer needs its five
// rows of frame and prompts, a question row and an answer row, and the cursor is positioned with
// row numbers of two digits.
inline constexpr int kFewestScreenRows = 7;
inline constexpr int kMostScreenRows = 99;
bool screen_height_can_be_laid_out(int screen_height);
// "7 to 99", for the messages that name the range.
std::string screen_height_range();

// The entry an entry line gives: "#" lines without, "L"/"l" lines with an expected line count.
// Nothing for any other line, which makes the INDEX file malformed.
std::optional<CatalogueEntry> parse_entry_line(std::string_view line);

}  // namespace memora
