/*
 * Keeps index.dat in memory as a list of lines, changes single lines of it and gives the whole
 * back as bytes. An object starts from from_bytes, which checks and completes existing content, or
 * from fresh; both leave the two header lines that the height methods rely on. Queries store no
 * parsed state: they run an IndexLineReader over lines_ again, so they see each edit at once.
 * put_entry rewrites a line in place or appends one, so the indexes of other lines stay valid.
 */
#include "import/collection/index_file.hpp"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "data/catalogue.hpp"
#include "data/chosen_data_file.hpp"
#include "data/index_lines.hpp"
#include "import/datafile/cp932_text.hpp"
#include "textfile/failure.hpp"
#include "textfile/file_name.hpp"

namespace memora::import {

namespace {

constexpr const char* kTitleLine = "MEMORA collection";
// The height follows the label in the bytes MEMORA reads it from.
constexpr std::string_view kHeightLabel = "Screen height: ";
// Columns count from 1, string offsets from 0. The label is 15 bytes long, so the assertion below
// holds only while the height field begins at column 16.
constexpr std::size_t kHeightOffset = index_columns::kScreenHeight.first - 1;
static_assert(kHeightLabel.size() == kHeightOffset);
// An entry line's row on the DATA file selection shows its title's bytes, up to this one.
constexpr std::size_t kLastShownByte = index_columns::kTitle.last;
// "#", the label, a blank: the file name then stands in its field.
constexpr std::size_t kLabelWidth = index_columns::kLabel.width();
static_assert(index_columns::kLabel.first == 2 &&
              index_columns::kFileField.first == index_columns::kLabel.last + 2);
// The file name takes at least this many bytes, blanks included, so titles line up.
constexpr std::size_t kFileNameColumn = 13;

// Pads with a blank, not a zero: 5 becomes " 5".
std::string two_digits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%2d", value);
  return text;
}

std::string four_digits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d", value);
  return text;
}

}  // namespace

// Splits the bytes into lines, refuses content that MEMORA would reject or stop at, and then adds
// missing header lines. An empty input ends up with the same two lines as
// fresh(kDefaultScreenHeight).
IndexFile IndexFile::from_bytes(std::string_view bytes) {
  auto refuse = [](std::size_t line, const std::string& what) {
    throw std::runtime_error("index.dat:" + std::to_string(line + 1) + ": " + what +
                             "; mend index.dat and import again");
  };
  IndexFile index;
  std::string line;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\r' || c == '\n') {
      // CR LF is one line end; taken as two, it would put an empty line after each line. A lone CR
      // or LF ends a line as well.
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      index.lines_.push_back(std::move(line));
      // A moved-from string has unspecified content, so it is cleared before the next line is
      // gathered.
      line.clear();
    } else {
      line += c;
    }
  }
  // A last line without a line end, which MEMORA never reads, gets one.
  if (!line.empty()) index.lines_.push_back(std::move(line));
  IndexLineReader reader;
  int headers = 0;
  std::size_t after_headers = 0;
  for (std::size_t i = 0; i < index.lines_.size(); ++i) {
    // The reader carries state from line to line, so it must be given each line once, in order
    // from the first.
    IndexLine read = reader.next(index.lines_[i]);
    if (index.lines_[i].find('\0') != std::string::npos) {
      refuse(i, "a NUL byte, where MEMORA stops reading index.dat");
    }
    switch (read.fault) {
      case IndexFault::empty_line_among_entries:
        refuse(i,
               "an empty line, which MEMORA refuses (an entry line begins with \"#\" or "
               "\"L\", a comment with \";\")");
        break;
      case IndexFault::entry_of_no_kind:
        refuse(i, "a line that begins with neither \"#\" nor \"L\", which MEMORA refuses");
        break;
      case IndexFault::screen_height_cannot_be_laid_out:
        break;  // judged once a missing header line is added (read_index)
      case IndexFault::none:
      case IndexFault::ends_before_screen_height:
        break;
    }
    if (read.kind == IndexLineKind::title || read.kind == IndexLineKind::screen_height) {
      ++headers;
      after_headers = i + 1;
    }
  }
  // With no header at all, the title goes after the lines present, and headers becomes 1 so that
  // the next step adds the height line too.
  if (headers == 0) {
    index.lines_.push_back(kTitleLine);
    after_headers = index.lines_.size();
    headers = 1;
  }
  // The height line goes directly below the title, ahead of comment lines that followed it.
  if (headers == 1) {
    index.lines_.insert(index.lines_.begin() + static_cast<std::ptrdiff_t>(after_headers),
                        std::string(kHeightLabel) + two_digits(kDefaultScreenHeight));
  }
  return index;
}

IndexFile IndexFile::fresh(int screen_height) {
  IndexFile index;
  index.lines_ = {kTitleLine, std::string(kHeightLabel) + two_digits(screen_height)};
  return index;
}

// Reads from the first line because a line's kind depends on those before it. Callers index lines_
// with the result unchecked, which is why both header lines must exist.
std::size_t IndexFile::second_header_line() const {
  IndexLineReader reader;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (reader.next(lines_[i]).kind == IndexLineKind::screen_height) return i;
  }
  return lines_.size();  // never: from_bytes and fresh make both header lines
}

// Gives ascending indexes into lines_, not the labels of the entries.
std::vector<std::size_t> IndexFile::entry_lines() const {
  IndexLineReader reader;
  std::vector<std::size_t> result;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (reader.next(lines_[i]).kind == IndexLineKind::entry) result.push_back(i);
  }
  return result;
}

void IndexFile::set_screen_height(int screen_height) {
  std::string& line = lines_[second_header_line()];
  // A line that ends before the height field is filled with blanks up to it, since replace throws
  // when its position lies past the end.
  if (line.size() < kHeightOffset) line.resize(kHeightOffset, ' ');
  line.replace(kHeightOffset,
               std::min(index_columns::kScreenHeight.width(), line.size() - kHeightOffset),
               two_digits(screen_height));
}

int IndexFile::screen_height() const {
  return screen_height_from_header(lines_[second_header_line()]);
}

// The line must be one that entry_lines gave, because the result of parse_entry_line is
// dereferenced without a check. An entry lacking a file name or base name gives nullopt, as a
// refused one does.
std::optional<ChosenDataFile> IndexFile::listed_file(std::size_t line) const {
  try {
    ChosenDataFile chosen = choose_data_file(*parse_entry_line(lines_[line]));
    if (!chosen.data_file_name.empty() && !chosen.base_name.empty()) return chosen;
  } catch (const Failure&) {
    // An entry whose name MEMORA refuses names no file of the collection.
  }
  return std::nullopt;
}

// Base names are returned as ascii_case_key forms, so a caller must compare them with keys made
// the same way. Entries that name no usable file are skipped.
std::vector<ListedFile> IndexFile::listed_files() const {
  std::vector<ListedFile> files;
  for (std::size_t i : entry_lines()) {
    if (std::optional<ChosenDataFile> chosen = listed_file(i)) {
      files.push_back({chosen->data_file_name, ascii_case_key(chosen->base_name)});
    }
  }
  return files;
}

// Writes the entry of data_file: the first entry naming the same file is rewritten under its old
// label, otherwise a new line is appended. The bool returned with the label tells whether the
// entry is new. When space is short the title is cut and the suffix kept whole, so parts of one
// deck stay distinguishable.
PutEntry IndexFile::put_entry(const std::string& data_file, std::string_view title,
                              std::string_view suffix) {
  std::string name = data_file;
  // Names of up to 12 bytes fill 13 with their blanks: 8 bytes get five, 12 get one. A longer name
  // still gets one blank and moves its title to the right.
  if (name.size() + 1 < kFileNameColumn)
    name.resize(kFileNameColumn, ' ');
  else
    name += ' ';
  auto line_for = [&](const std::string& label) {
    std::string line = "#" + label + " " + name;
    // A new entry's "#0008 " and a 13-byte name take 19 bytes and " (2/3)" 6 more, leaving the
    // title kLastShownByte - 25. The min stops the unsigned subtraction from wrapping; the room is
    // then 0.
    std::size_t room = kLastShownByte - std::min(kLastShownByte, line.size() + suffix.size());
    return line + std::string(cp932_prefix(title, room)) + std::string(suffix);
  };

  std::vector<std::size_t> entries = entry_lines();
  int highest = 0;
  for (std::size_t i : entries) {
    CatalogueEntry entry = *parse_entry_line(lines_[i]);
    std::optional<ChosenDataFile> chosen = listed_file(i);
    if (chosen && normalise_file_name(chosen->data_file_name) == normalise_file_name(data_file)) {
      std::string label = entry.label;
      // A shorter label is filled with blanks so that the file name still begins in its own field.
      label.resize(kLabelWidth, ' ');
      lines_[i] = line_for(label);
      return {label, false};
    }
    // Only labels that are digits over the full width count towards the highest; this also keeps
    // std::stoi from throwing on blanks or letters.
    if (entry.label.size() == kLabelWidth &&
        std::all_of(entry.label.begin(), entry.label.end(),
                    [](char c) { return c >= '0' && c <= '9'; }))
      highest = std::max(highest, std::stoi(entry.label));
  }
  // Labels 0001, 0002 and 0007 give max(7, 3) + 1, so "0008"; three entries without numeric labels
  // give "0004". The cap keeps the label at four digits.
  std::string label =
      four_digits(std::min(9999, std::max(highest, static_cast<int>(entries.size())) + 1));
  lines_.push_back(line_for(label));
  return {label, true};
}

// Each line gets CR LF, the last one included, whatever line ends the input had.
std::string IndexFile::bytes() const {
  std::string text;
  for (const std::string& line : lines_) text += line + "\r\n";
  return text;
}

}  // namespace memora::import
