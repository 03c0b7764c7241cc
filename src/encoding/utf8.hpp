#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace memora {

// The one UTF-8 decoder of the program and its tools: what a lead byte announces, and the
// well-formed character a text starts with.

// The bytes of the sequence that byte starts: 1 for ASCII, 2 for 0xC2-0xDF, 3 for 0xE0-0xEF, 4
// for 0xF0-0xF4; 0 for a byte that starts none (a continuation byte, 0xC0, 0xC1, 0xF5-0xFF).
inline std::size_t utf8_sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC2) return 0;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF5) return 4;
  return 0;
}

inline bool is_utf8_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// Whether bytes (size of them) start with a three-byte character led by 0xE1 to 0xEC, 0xEE or
// 0xEF, all of kana and kanji: such a lead rules out overlong forms and surrogates, so the two
// continuation bytes are all there is to check. A check of many such characters needs no decoding.
inline bool starts_with_plain_three_byte_character(const unsigned char* bytes, std::size_t size) {
  return size >= 3 && bytes[0] >= 0xE1 && bytes[0] < 0xF0 && bytes[0] != 0xED &&
         is_utf8_continuation(bytes[1]) && is_utf8_continuation(bytes[2]);
}

struct Utf8Character {
  std::size_t length = 0;  // its bytes, 1 to 4
  char32_t code_point = 0;
};

// The character text starts with, when its first bytes are well-formed UTF-8: a lead byte, all
// the continuation bytes it announces, no overlong form, no surrogate (U+D800 to U+DFFF), nothing
// beyond U+10FFFF. Nothing for an empty text or any other start. Inline: the importer decodes
// every character of its input through it.
inline std::optional<Utf8Character> decode_utf8_character(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return Utf8Character{1, lead};
  const std::size_t length = utf8_sequence_length(lead);
  if (length == 0 || length > text.size()) return std::nullopt;
  const auto second = static_cast<unsigned char>(text[1]);
  if (!is_utf8_continuation(second)) return std::nullopt;
  // Two bytes from 0xC2 on are never overlong, and lie below the surrogates.
  if (length == 2) return Utf8Character{2, char32_t(lead & 0x1F) << 6 | (second & 0x3F)};
  const auto third = static_cast<unsigned char>(text[2]);
  if (!is_utf8_continuation(third)) return std::nullopt;
  char32_t code_point = char32_t(lead & 0x0F) << 12 | char32_t(second & 0x3F) << 6 | (third & 0x3F);
  if (length == 3) {
    const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
    if (code_point < 0x800 || surrogate) return std::nullopt;
    return Utf8Character{3, code_point};
  }
  const auto fourth = static_cast<unsigned char>(text[3]);
  if (!is_utf8_continuation(fourth)) return std::nullopt;
  code_point = char32_t(lead & 0x07) << 18 | char32_t(second & 0x3F) << 12 |
               char32_t(third & 0x3F) << 6 | (fourth & 0x3F);
  if (code_point < 0x10000 || code_point > 0x10FFFF) return std::nullopt;
  return Utf8Character{4, code_point};
}

// The code point a text known to be UTF-8 (such as a converter's output) starts with; U+FFFD
// when it starts with no well-formed character after all.
inline char32_t first_code_point(std::string_view utf8) {
  std::optional<Utf8Character> character = decode_utf8_character(utf8);
  return character ? character->code_point : char32_t{0xFFFD};
}

// Follows one line, given piece by piece, as UTF-8: whether it is well-formed UTF-8 holding a
// multi-byte character, which CP932 text of any length almost never is and text an editor saved as
// UTF-8 always is. A character a piece's end cuts is completed by the next piece.
class Utf8Line {
 public:
  // A new line begins.
  void begin();
  // The line's next bytes. A piece of ASCII alone changes nothing unless a character was cut.
  void add(std::string_view piece);
  // The last piece ended inside a character.
  bool character_cut() const { return !carry_.empty(); }
  // After the line's last piece: it holds a byte beyond ASCII.
  bool beyond_ascii() const { return beyond_ascii_; }
  // After the line's last piece: it is UTF-8.
  bool is_utf8() const { return well_formed_ && carry_.empty() && beyond_ascii_; }

 private:
  bool well_formed_ = true;
  bool beyond_ascii_ = false;
  std::string carry_;  // the bytes of a character the last piece cut, at most 3
};

// Tells a file saved as UTF-8 from its lines: every line beyond ASCII is UTF-8, and there is one
// at least. One line beyond ASCII that is not UTF-8 is enough to tell a CP932 file.
class Utf8File {
 public:
  // The file's next line, numbered from 1.
  void line(long n, const Utf8Line& line);
  // No line so far was beyond ASCII and not UTF-8.
  bool may_be_utf8() const { return first_line_not_utf8_ == 0; }
  // The first line beyond ASCII of a file that is UTF-8 so far; 0 for any other file.
  long first_utf8_line() const { return may_be_utf8() ? first_utf8_line_ : 0; }
  // The first line beyond ASCII that is not UTF-8, 0 when there is none.
  long first_line_not_utf8() const { return first_line_not_utf8_; }

 private:
  long first_utf8_line_ = 0;
  long first_line_not_utf8_ = 0;
};

}  // namespace memora
