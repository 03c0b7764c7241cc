/*
 * Turns UTF-8 bytes into characters that carry their line and column, turns them back into bytes,
 * and splits, joins and trims the texts in between. Utf8Reader keeps a byte offset and the
 * position of the next character, and the two must move together: next takes the common characters
 * itself and leaves line ends, tabs, a leading byte order mark and broken bytes to decode_next.
 * Broken input leaves the reader as FileRefused. Since the reader turns line ends into '\n', the
 * functions that work on decoded text look for no other.
 */
#include "import/source/source_text.hpp"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "import/source/findings.hpp"

namespace memora::import {

namespace {

std::string hex_byte(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

}  // namespace

// Works on a local copy of the offset, since U8_NEXT moves i past whatever it read; start keeps
// the first byte for the message, and at_ still names the broken character when the exception is
// thrown.
bool Utf8Reader::decode_next(SourceChar& c) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes_.data());
  auto length = static_cast<int32_t>(bytes_.size());
  auto i = static_cast<int32_t>(offset_);
  while (i < length) {
    int32_t start = i;
    UChar32 code;
    U8_NEXT(data, i, length, code);
    if (code < 0) {
      throw FileRefused(at_, "byte " + hex_byte(data[start]) +
                                 " is not UTF-8; memora-import reads UTF-8 text (a file already in "
                                 "Shift-JIS can be listed in index.dat as it is)");
    }
    // The mark takes no column: the loop goes on without touching at_, so the first real character
    // still stands at 1:1. U+FEFF further on is kept as a character.
    if (code == 0xFEFF && start == 0) continue;
    if (code == '\r' || code == '\n') {
      c = {U'\n', at_};
      // For "a\r\nb" the '\n' gets position 1:2, where the CR stood, the LF is swallowed here, and
      // b stands at 2:1.
      if (code == '\r' && i < length && data[i] == '\n') ++i;
      at_ = {at_.line + 1, 1};
    } else {
      c = {static_cast<char32_t>(code), at_};
      ++at_.column;
    }
    offset_ = static_cast<std::size_t>(i);
    return true;
  }
  offset_ = static_cast<std::size_t>(i);
  return false;
}

void Utf8Reader::append_run(SourceText& text, char stop, char other_stop) {
  // The reader's state in locals, which the stores into text cannot touch.
  std::string_view bytes = bytes_;
  std::size_t offset = offset_;
  SourcePosition at = at_;
  char32_t code = 0;
  while (std::size_t length = short_character(bytes, offset, code)) {
    if (code == static_cast<unsigned char>(stop) || code == static_cast<unsigned char>(other_stop))
      break;
    text.push_back({code, at});
    ++at.column;
    offset += length;
  }
  offset_ = offset;
  at_ = at;
}

void Utf8Reader::skip_lines(std::size_t count) {
  SourceChar c;
  // Line ends are counted as next gives them, so CR LF is one. A count past the last line stops at
  // the end, and a count of 0 reads nothing.
  while (count > 0 && next(c)) {
    if (c.code == U'\n') --count;
  }
}

SourceText decode_utf8(std::string_view bytes) {
  SourceText text;
  text.reserve(bytes.size());
  Utf8Reader reader(bytes);
  SourceChar c;
  while (reader.next(c)) text.push_back(c);
  return text;
}

void check_utf8(std::string_view bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  auto length = static_cast<int32_t>(bytes.size());
  int32_t i = 0;
  while (i < length) {
    if (data[i] < 0x80) {
      ++i;
      continue;
    }
    UChar32 code;
    U8_NEXT(data, i, length, code);
    if (code < 0) {
      // Only a file that is refused is read again, for the position of its first wrong byte.
      Utf8Reader reader(bytes);
      SourceChar c;
      // Ends by the exception that next throws at the broken byte, with the line and column that
      // the scan above does not count.
      while (reader.next(c)) {
      }
    }
  }
}

std::vector<SourceText> leading_lines(std::string_view bytes, std::size_t count) {
  Utf8Reader reader(bytes);
  reader.skip_lines(count);
  // For "a\nb\nc" and count 2, rest() is "c", so "a\nb\n" is decoded and split into two lines.
  // Broken bytes after those lines go unnoticed.
  return split_lines(decode_utf8(bytes.substr(0, bytes.size() - reader.rest().size())));
}

// Tabs, four-byte characters and a first character with lead byte EF, such as a fullwidth letter,
// take the long way. The bytes must be well-formed already: nothing is refused here.
SourceText decode_plain_line(std::string_view bytes, SourcePosition at) {
  SourceText text;
  text.reserve(bytes.size());
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  auto length = static_cast<int32_t>(bytes.size());
  int32_t i = 0;
  while (i < length) {
    // Decoded as Utf8Reader decodes it.
    char32_t code = 0;
    if (std::size_t short_length =
            Utf8Reader::short_character(bytes, static_cast<std::size_t>(i), code)) {
      i += static_cast<int32_t>(short_length);
    } else {
      UChar32 long_code;
      U8_NEXT(data, i, length, long_code);
      code = static_cast<char32_t>(long_code);
    }
    text.push_back({code, at});
    ++at.column;
  }
  return text;
}

namespace {

// The length of the character at offset into code when unpositioned takes it as it stands, else
// 0: most texts are characters that short_character reads, and line feeds and tabs, which the
// reader gives as they are.
std::size_t standing_character(std::string_view utf8, std::size_t offset, char32_t& code) {
  const auto byte = static_cast<unsigned char>(utf8[offset]);
  if ((byte >= 0x20 && byte < 0x7F) || byte == '\n' || byte == '\t') {
    code = byte;
    return 1;
  }
  return Utf8Reader::short_character(utf8, offset, code);
}

}  // namespace

SourceText unpositioned(std::string_view utf8) {
  // One character for each byte that begins one: no more is held than the text needs.
  auto count = static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  }));
  SourceText text(count);
  // Characters taken as they stand are written without positions to count. A text with anything
  // else is read the reader's way from its start.
  SourceChar* out = text.data();
  std::size_t offset = 0;
  char32_t code = 0;
  while (offset < utf8.size()) {
    if (std::size_t length = standing_character(utf8, offset, code)) {
      (out++)->code = code;
      offset += length;
    } else {
      // Replaces what was written so far, so a CR LF late in the text still becomes one '\n'.
      // Decoding can throw FileRefused; otherwise the positions are cleared to match the fast way.
      text = decode_utf8(utf8);
      for (SourceChar& c : text) c.at = {};
      return text;
    }
  }
  return text;
}

// At offset 0 a lead byte EF may begin the byte order mark, so a first character outside ASCII
// goes to standing_character, which rejects that byte there. False does not mean broken UTF-8: a
// text that begins with a fullwidth letter or holds a four-byte character gives false too.
bool reads_as_it_stands(std::string_view utf8) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t size = utf8.size();
  char32_t code = 0;
  for (std::size_t offset = 0; offset < size;) {
    // Printable ASCII, and the kana and kanji of three bytes after the first character, are
    // checked without decoding them.
    if (bytes[offset] >= 0x20 && bytes[offset] < 0x7F) {
      ++offset;
    } else if (offset > 0 &&
               starts_with_plain_three_byte_character(bytes + offset, size - offset)) {
      offset += 3;
    } else if (std::size_t length = standing_character(utf8, offset, code)) {
      offset += length;
    } else {
      return false;
    }
  }
  return true;
}

std::string to_utf8(char32_t code) {
  char buffer[U8_MAX_LENGTH];
  int32_t length = 0;
  UBool error = false;
  U8_APPEND(reinterpret_cast<uint8_t*>(buffer), length, U8_MAX_LENGTH, static_cast<UChar32>(code),
            error);
  return error ? std::string("\xEF\xBF\xBD")
               : std::string(buffer, static_cast<std::size_t>(length));
}

std::string to_utf8(const SourceText& text) {
  // Written straight into room for the longest characters, without a string for each one.
  std::string result(text.size() * U8_MAX_LENGTH, '\0');
  auto* bytes = reinterpret_cast<uint8_t*>(result.data());
  int32_t length = 0;
  for (const SourceChar& c : text) {
    UBool error = false;
    U8_APPEND(bytes, length, static_cast<int32_t>(result.size()), static_cast<UChar32>(c.code),
              error);
    // Room cannot run out at four bytes a character, so an error here means a code that UTF-8
    // cannot hold, such as a surrogate; length has not moved, and three bytes fit.
    if (error) {
      for (uint8_t byte : {0xEF, 0xBF, 0xBD}) bytes[length++] = byte;  // U+FFFD, as to_utf8(code)
    }
  }
  result.resize(static_cast<std::size_t>(length));
  return result;
}

std::u32string code_points(const SourceText& text) {
  std::u32string codes;
  for (const SourceChar& c : text) codes += c.code;
  return codes;
}

std::vector<SourceText> split_lines(const SourceText& text) {
  std::vector<SourceText> lines;
  auto begin = text.begin();
  while (begin != text.end()) {
    auto end = std::find_if(begin, text.end(), [](const SourceChar& c) { return c.code == U'\n'; });
    lines.emplace_back(begin, end);
    if (end == text.end()) break;
    begin = end + 1;
  }
  return lines;
}

SourceText join_lines(const std::vector<SourceText>& lines) {
  SourceText text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) {
      // The new '\n' has no place of its own in a file, so it borrows that of the character before
      // it, or 0:0 after an empty line.
      SourcePosition at = lines[i - 1].empty() ? SourcePosition{} : lines[i - 1].back().at;
      text.push_back({U'\n', at});
    }
    text.insert(text.end(), lines[i].begin(), lines[i].end());
  }
  return text;
}

namespace {

bool is_blank_or_line_end(const SourceChar& c) {
  return is_blank(c.code) || c.code == U'\n';
}

}  // namespace

SourceText trimmed(const SourceText& text) {
  auto begin = std::find_if_not(text.begin(), text.end(), is_blank_or_line_end);
  // The backward search stops at begin, so a text of nothing but blanks gives an empty range. For
  // " ab " begin is at index 1 and base() at 3, one past the b.
  auto end =
      std::find_if_not(text.rbegin(), std::make_reverse_iterator(begin), is_blank_or_line_end)
          .base();
  return SourceText(begin, end);
}

bool is_blank_text(const SourceText& text) {
  return std::all_of(text.begin(), text.end(), is_blank_or_line_end);
}

void trim_blank_lines(std::vector<SourceText>& lines) {
  while (!lines.empty() && is_blank_text(lines.back())) lines.pop_back();
  // When every line was blank the list is empty by now and the erase does nothing; blank lines
  // between others stay.
  auto first = std::find_if_not(lines.begin(), lines.end(), is_blank_text);
  lines.erase(lines.begin(), first);
}

bool equals_ascii(const SourceText& text, std::string_view ascii) {
  if (text.size() != ascii.size()) return false;
  for (std::size_t i = 0; i < ascii.size(); ++i) {
    if (text[i].code != static_cast<unsigned char>(ascii[i])) return false;
  }
  return true;
}

}  // namespace memora::import
