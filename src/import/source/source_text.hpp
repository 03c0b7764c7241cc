#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cards/characters.hpp"
#include "encoding/utf8.hpp"

namespace memora::import {

// Where a character stands in the file it came from: line and column from 1, the column counting
// characters (code points), not bytes.
struct SourcePosition {
  int line = 0;
  int column = 0;

  bool operator==(const SourcePosition&) const = default;
};

// A character of an input file and where it came from. Every step from the file to the DATA file
// carries the position along, so that a character that cannot be written is reported where the
// author typed it, also after quotes were undone or an HTML entity was decoded.
struct SourceChar {
  char32_t code = 0;
  SourcePosition at;

  bool operator==(const SourceChar&) const = default;
};

using SourceText = std::vector<SourceChar>;

// A line of text that stands in its file as it is, on one line of it: a view of the file's UTF-8
// bytes (well-formed, without line ends) and where its first character stands. The column of each
// later character is counted from there, so a line carries no position per character: the
// readers of plain rows hand their lines on like this, with no copy of their characters.
struct PlainLine {
  std::string_view bytes;
  SourcePosition at;
  // The label ("Meaning: ") that stands before the line, an index into its deck's labels; none
  // when negative.
  int label = -1;
};

// Reads the characters of a UTF-8 file one at a time, each with its position, straight from the
// file's bytes: a reader that keeps what it reads needs no copy of the whole file in characters.
// Line ends (CR LF, LF, CR) become one '\n' each, placed where the line end stood; a byte order
// mark at the start of the file is dropped.
class Utf8Reader {
 public:
  explicit Utf8Reader(std::string_view bytes) : bytes_(bytes) {}

  // The next character into c, or false at the end. Throws FileRefused at a byte that is not
  // UTF-8.
  bool next(SourceChar& c) {
    char32_t code = 0;
    if (std::size_t length = short_character(bytes_, offset_, code)) {
      c = {code, at_};
      ++at_.column;
      offset_ += length;
      return true;
    }
    return decode_next(c);
  }
  // Appends to text the characters from here up to the first stop or other_stop (ASCII
  // characters) or anything that next reads the long way (a line end, a tab, ...): the run of
  // text that a reader takes as it is, read at once.
  void append_run(SourceText& text, char stop, char other_stop);
  // Skips the first count lines.
  void skip_lines(std::size_t count);
  // Where the next character stands.
  SourcePosition position() const { return at_; }
  // The bytes not read yet.
  std::string_view rest() const { return bytes_.substr(offset_); }

  // The length of the character at offset in bytes into code when it is a printable ASCII character
  // or a well-formed one of two or three bytes (all of Japanese), else 0: line ends, control
  // characters, the byte order mark at the file's start, four-byte characters and bytes that are
  // not UTF-8 go the long way, decode_next.
  static std::size_t short_character(std::string_view bytes, std::size_t offset, char32_t& code) {
    if (offset >= bytes.size()) return 0;
    const auto lead = static_cast<unsigned char>(bytes[offset]);
    if (lead >= 0x20 && lead < 0x7F) {
      code = lead;
      return 1;
    }
    if (lead < 0xC2 || lead >= 0xF0 || (lead == 0xEF && offset == 0)) return 0;
    const std::optional<Utf8Character> character = decode_utf8_character(bytes.substr(offset));
    if (!character) return 0;
    code = character->code_point;
    return character->length;
  }

 private:
  bool decode_next(SourceChar& c);

  std::string_view bytes_;
  std::size_t offset_ = 0;
  SourcePosition at_{1, 1};
};

// The characters of a UTF-8 file, as Utf8Reader reads them. Throws FileRefused at the first byte
// that is not UTF-8.
SourceText decode_utf8(std::string_view bytes);
// Throws, as decode_utf8 would, when bytes are not all UTF-8; keeps nothing.
void check_utf8(std::string_view bytes);
// The first lines of a UTF-8 file, at most count of them, decoded without the rest of it: for
// what only the top of a file tells.
std::vector<SourceText> leading_lines(std::string_view bytes, std::size_t count);

// The characters of a plain line with their positions.
SourceText decode_plain_line(std::string_view bytes, SourcePosition at);

// Characters without positions, for texts that come from elsewhere than a file (a title given on
// the command line); they all stand at line 0, column 0.
SourceText unpositioned(std::string_view utf8);
// Whether unpositioned takes every character of the text as it stands: printable ASCII, line
// feeds, tabs and well-formed characters of two or three bytes. Such a text is well-formed UTF-8
// without a carriage return or a byte order mark at its start, and its characters are its bytes
// decoded, one for one.
bool reads_as_it_stands(std::string_view utf8);

std::string to_utf8(const SourceText& text);
std::string to_utf8(char32_t code);
// The characters of a text without their positions.
std::u32string code_points(const SourceText& text);

// The text cut at each '\n'; a text that ends in '\n' gives no empty line after it.
std::vector<SourceText> split_lines(const SourceText& text);
// The lines joined with '\n' between them.
SourceText join_lines(const std::vector<SourceText>& lines);

using cards::ascii_lower;
using cards::is_blank;
SourceText trimmed(const SourceText& text);
// Whether the text holds nothing but blanks and line ends: what trimmed makes empty.
bool is_blank_text(const SourceText& text);
// Drops blank lines at the start and the end of a list of lines.
void trim_blank_lines(std::vector<SourceText>& lines);
bool equals_ascii(const SourceText& text, std::string_view ascii);

}  // namespace memora::import
