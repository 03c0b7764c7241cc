#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "import/source/findings.hpp"
#include "import/source/source_text.hpp"

namespace memora::import {

// A line as the DATA file holds it: its CP932 bytes, and the character each CP932 character
// (one or two bytes, as its first byte tells) stands for, in order, which line breaking asks
// about. One string each, not an object per character: every line of an import passes here.
struct EncodedLine {
  std::string bytes;
  std::u32string codes;
};

// The mark written for a character that cannot be held even approximately: the geta mark 〓,
// the sign Japanese typesetting has always used for a missing character.
inline constexpr char32_t kReplacementMark = U'〓';

// The longest beginning of CP932 text that fits in limit bytes without ending inside a
// double-byte character.
std::string_view cp932_prefix(std::string_view text, std::size_t limit);

// The CP932 bytes of encoded characters.
inline const std::string& cp932_bytes(const EncodedLine& line) {
  return line.bytes;
}

// What an encoder has found out about each character of the Basic Multilingual Plane, kept in
// blocks of 256 characters, each made (zeros) when a character of it is first asked about: a
// file's text touches few blocks, and an encoder made for a title a block or two, not a table of
// the whole plane.
template <class T>
class PlaneTable {
 public:
  T& operator[](char32_t code) {
    std::unique_ptr<T[]>& block = blocks_[(code >> 8) & 0xFF];
    if (!block) block = std::make_unique<T[]>(256);
    return block[code & 0xFF];
  }

 private:
  std::array<std::unique_ptr<T[]>, 256> blocks_;
};

// Turns lines of text into CP932 characters. What MEMORA could not show is refused: a character
// CP932 has no form for (emoji, most accented letters, private-use characters) is a finding at
// its position. Before that, a character and the combining marks after it are tried in their
// composed form (NFC), which is the same text; the yen sign and the overline, which CP932's
// single bytes would turn into a backslash and a tilde on today's terminals, take their
// full-width forms. Control characters are dropped; a tab becomes blanks up to the next multiple
// of 8 bytes.
//
// Approximating, a character that still does not fit is tried as NFKC gives it (ﬁ → fi, ①
// stays), then without accents (é → e), then, each remaining character, as ICU's Latin-ASCII
// transliteration gives it (ß → ss, – → -); invisible formatting characters (joiners, soft
// hyphens) are dropped, and what is left becomes kReplacementMark. Each distinct character so
// written is recorded with what it became, how often and where it first stood.
class TextEncoder {
 public:
  explicit TextEncoder(bool approximate) : approximate_(approximate) {}

  // A character (with the marks that combine with it) written in another form.
  struct Replacement {
    std::u32string original;
    std::string written;  // UTF-8; empty when it was dropped
    SourcePosition first;
    int count = 0;
  };

  EncodedLine encode(const SourceText& line);
  // The same into line, whose memory is used again: one EncodedLine serves every line of a file.
  void encode_into(const SourceText& text, EncodedLine& line);
  // The same for a line read in place, after the label that stands before it (none when null):
  // its bytes are encoded as they stand, and only from a character that is no CP932 character of
  // its own (or one with combining marks after it) are the rest decoded.
  void encode_into(const PlainLine& text, const SourceText* label, EncodedLine& line);

  // Throws FileRefused with the findings so far, the first 20 of them and a count of the rest.
  void throw_if_refused() const;
  // Characters written in another form, and characters replaced by the mark.
  int approximated() const { return approximated_; }
  int replaced() const { return replaced_; }
  // The characters written in another form, in the order they were first met.
  const std::vector<Replacement>& replacements() const { return replacements_; }

 private:
  // The CP932 form of a character MEMORA can show (one byte, or two as lead << 8 | trail), or
  // kNotHoldable.
  std::uint16_t holdable(char32_t code) {
    if (code < 0x80) return static_cast<std::uint16_t>(code);
    // CP932 holds no character beyond the Basic Multilingual Plane.
    if (code > 0xFFFF) return kNotHoldable;
    std::uint16_t known = known_[code];
    return known != kNotLookedUp ? known : look_up(code);
  }
  // holdable for a character not looked up yet.
  std::uint16_t look_up(char32_t code);
  // The form a run of characters writes a character in, or kNotHoldable where the run ends and
  // the character goes the long way: a control character, or one without a form of its own.
  // form_ahead is its form when it was looked up already as the character after the one before.
  std::uint16_t run_form(char32_t code, std::uint16_t form_ahead) {
    if (code >= 0x20 && code < 0x7F) return static_cast<std::uint16_t>(code);  // ASCII is itself
    if (code < 0xA0) return kNotHoldable;
    return form_ahead != kNotLookedUp ? form_ahead : holdable(code);
  }
  // Whether a character combines with the one before it: looked up once for each character of
  // the Basic Multilingual Plane, as holdable is.
  bool combines(char32_t code);
  // The same, asked of a character that follows one to be encoded. No character with a CP932
  // form is a combining mark (a test checks every one), and none below U+0300 is: only the
  // others are looked up.
  bool may_combine(char32_t code) {
    return code >= 0x300 && holdable(code) == kNotHoldable && combines(code);
  }
  // Encodes the characters from line[i] that are each a CP932 character of their own (the most
  // of most lines) into encoded, at once; returns where the first that is not stands.
  std::size_t encode_run(const SourceText& line, std::size_t i, EncodedLine& encoded);
  // The same for UTF-8 bytes; returns the offset of the first character not encoded.
  std::size_t encode_run(std::string_view bytes, EncodedLine& encoded);
  // Encodes text after what encoded holds.
  void append_encoded(const SourceText& text, EncodedLine& encoded);
  bool append_if_holdable(std::u32string_view unit, EncodedLine& line);
  void append_approximated(std::u32string_view unit, SourcePosition at, EncodedLine& line);
  void record(std::u32string_view unit, const EncodedLine& line, std::size_t from,
              SourcePosition at);
  void refuse(const SourceText& line, std::size_t begin, std::size_t end);

  static constexpr std::uint16_t kNotHoldable = 0xFFFF;
  static constexpr std::uint16_t kNotLookedUp = 0;

  bool approximate_;
  // The answer of holdable for each character of the Basic Multilingual Plane, where all of
  // CP932 lies, filled as characters are met: a lookup, not a conversion, for every character
  // after the first of its kind.
  PlaneTable<std::uint16_t> known_;  // kNotLookedUp is 0
  // For combines: 0 not looked up, 1 a combining mark, 2 not one.
  PlaneTable<std::uint8_t> combining_;
  std::vector<Finding> findings_;
  std::vector<Replacement> replacements_;
  std::unordered_map<std::u32string, std::size_t> replacement_of_;
  int approximated_ = 0;
  int replaced_ = 0;
};

// One warning per character the encoder wrote in another form, at its first position: "U+2013
// EN DASH (–) written as \"-\", 3 times". At most 20, then one that counts the rest.
std::vector<Finding> replacement_warnings(const TextEncoder& encoder);

}  // namespace memora::import
