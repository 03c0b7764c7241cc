#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/chosen_data_file.hpp"

namespace memora::import {

// The screen height a new index.dat gets: 24 rows, the default terminal window.
inline constexpr int kDefaultScreenHeight = 24;

// One DATA file as an entry line of index.dat names it.
struct ListedFile {
  std::string data_file;  // the file field up to its first blank, as written
  std::string base_name;  // what MEMORA names its work files after, upper-cased
};

// The added or replaced entry of a DATA file.
struct PutEntry {
  std::string label;
  bool added = false;  // a new entry line rather than a replaced one
};

// index.dat held as its lines, changed line by line so that every line the import does not touch
// (comments, other entries, the title) stays byte for byte as it was. All text is CP932.
class IndexFile {
 public:
  // The lines of an existing index.dat. Header lines it lacks are added: the title
  // "MEMORA collection" and "Screen height: 24". Throws std::runtime_error, naming the line,
  // for what MEMORA would refuse or never read: a NUL byte (MEMORA's reading ends there) and an
  // entry line that begins with neither "#" nor "L" (an empty line among them).
  static IndexFile from_bytes(std::string_view bytes);
  // A new index.dat with its title and screen height.
  static IndexFile fresh(int screen_height);

  // Writes the height into bytes 16 and 17 of the second header line, where MEMORA reads it.
  void set_screen_height(int screen_height);
  int screen_height() const;

  std::vector<ListedFile> listed_files() const;

  // Replaces the entry line of data_file (the same name to MEMORA, ignoring case), keeping its
  // label, or appends one with the next free label. The line is "#", the label, a blank, the
  // file name, the title and the suffix, the title cut (never inside a double-byte character)
  // so that the line, suffix included, ends by byte 78: the last byte the DATA file selection
  // shows.
  PutEntry put_entry(const std::string& data_file, std::string_view title,
                     std::string_view suffix = {});

  // Every line with a CR LF line end.
  std::string bytes() const;

  // The index of the second header line, where the screen height stands.
  std::size_t second_header_line() const;

 private:
  std::vector<std::size_t> entry_lines() const;
  // The DATA file the entry on that line names; nothing for an entry without a file name or
  // without a base name to name work files after.
  std::optional<ChosenDataFile> listed_file(std::size_t line) const;

  std::vector<std::string> lines_;
};

}  // namespace memora::import
