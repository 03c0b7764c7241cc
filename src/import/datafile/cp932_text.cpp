/*
 * Encodes lines into CP932 as two strings side by side, the bytes and the code points, filled in
 * step. A fast run takes characters that have a form of their own and stops at the first that
 * needs care; append_encoded then handles that one unit and starts the run again. Plain UTF-8
 * lines go through a run that reads the bytes directly, and only what it leaves is decoded into a
 * SourceText. Lookup tables, replacements and refusals live in the encoder across lines, so
 * throw_if_refused belongs after the last one.
 */
#include "import/datafile/cp932_text.hpp"

#include <cstdio>

#include "encoding/cp932.hpp"
#include "encoding/utf8.hpp"
#include "import/datafile/unicode_forms.hpp"

namespace memora::import {

namespace {

constexpr std::size_t kTabStop = 8;
// Limits both the replacement warnings and the refusals that are shown; one further line tells how
// many were left out.
constexpr std::size_t kFindingsShown = 20;

bool is_control(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

bool is_private_use(char32_t code) {
  return (code >= 0xE000 && code <= 0xF8FF) || code >= 0xF0000;
}

std::string code_point_text(char32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
  return text;
}

// Appends a CP932 form as holdable gives it.
inline void append_form(std::uint16_t form, char32_t code, EncodedLine& line) {
  // A form above 0xFF holds two bytes, the lead byte in its upper half, and the lead byte must
  // come first: 0x82A0 is written as 82 A0. Smaller forms are a single byte. One code is added
  // either way, so the two strings differ in length.
  if (form > 0xFF) line.bytes.push_back(static_cast<char>(form >> 8));
  line.bytes.push_back(static_cast<char>(form & 0xFF));
  line.codes.push_back(code);
}

// "U+0065 U+0301" for a character with its marks; the name and the character for one alone.
std::string described(std::u32string_view codes) {
  std::string text;
  for (char32_t code : codes) {
    if (!text.empty()) text += ' ';
    text += code_point_text(code);
  }
  if (codes.size() != 1) return text;
  std::string name = character_name(codes[0]);
  // What follows applies to a single code; a character with marks has already returned as code
  // points alone.
  if (!name.empty()) text += " " + name;
  if (is_graphic(codes[0])) text += " (" + to_utf8(codes[0]) + ")";
  return text;
}

}  // namespace

// Stops before the character that would pass the limit, so a two-byte character stays whole: of
// あいう, 6 bytes, a limit of 5 keeps あい, 4 bytes.
std::string_view cp932_prefix(std::string_view text, std::size_t limit) {
  std::size_t end = 0;
  while (end < text.size()) {
    std::size_t width = is_cp932_lead_byte(static_cast<unsigned char>(text[end])) ? 2 : 1;
    if (end + width > limit) break;
    end += width;
  }
  return text.substr(0, end);
}

// Works out the form of one code and stores it in known_. Two bytes are packed as lead byte times
// 256 plus trail byte, so あ gives 0x82A0, while halfwidth ｱ gives the single byte 0xB1. A one-byte
// result below 0x80 is not accepted, so ASCII must be settled before a code gets here.
std::uint16_t TextEncoder::look_up(char32_t code) {
  std::uint16_t& known = known_[code];
  // Set first, so that every case below that finds no usable form, private use included, leaves
  // this answer stored.
  known = kNotHoldable;
  if (!is_private_use(code)) {
    // These two take the bytes of their fullwidth forms. The entry still belongs to the original
    // code, which is also the one kept in codes.
    char32_t written = code == U'\u00A5' ? U'￥' : code == U'\u203E' ? U'￣' : code;
    std::optional<std::string> bytes = encode_cp932_character(written);
    if (bytes && bytes->size() == 2) {
      known = static_cast<std::uint16_t>(static_cast<unsigned char>((*bytes)[0]) << 8 |
                                         static_cast<unsigned char>((*bytes)[1]));
    } else if (bytes && bytes->size() == 1 && static_cast<unsigned char>((*bytes)[0]) >= 0x80) {
      known = static_cast<unsigned char>((*bytes)[0]);
    }
  }
  return known;
}

bool TextEncoder::combines(char32_t code) {
  // No combining mark lies below U+0300.
  if (code < 0x300) return false;
  // The table serves codes up to U+FFFF; those above are asked about each time.
  if (code > 0xFFFF) return is_combining_mark(code);
  // 0 means not asked yet, 1 a combining mark, 2 not one.
  std::uint8_t& known = combining_[code];
  if (known == 0) known = is_combining_mark(code) ? 1 : 2;
  return known == 1;
}

// Adds all of the unit or none of it. Both strings are cut back on failure, each to its own old
// length, or bytes and codes would no longer describe the same characters.
bool TextEncoder::append_if_holdable(std::u32string_view unit, EncodedLine& line) {
  std::size_t bytes_before = line.bytes.size();
  std::size_t codes_before = line.codes.size();
  for (char32_t code : unit) {
    std::uint16_t form = holdable(code);
    if (form == kNotHoldable) {
      line.bytes.resize(bytes_before);
      line.codes.resize(codes_before);
      return false;
    }
    append_form(form, code, line);
  }
  return true;
}

// Counts one use of a unit that was written in another form. from is an index into codes, not
// bytes, and the written form is rebuilt from there as UTF-8 for the warning.
void TextEncoder::record(std::u32string_view unit, const EncodedLine& line, std::size_t from,
                         SourcePosition at) {
  std::u32string key(unit);
  // emplace leaves an existing entry alone, so a repeated unit keeps the position and written form
  // of its first use and only its count grows.
  auto [found, added] = replacement_of_.emplace(key, replacements_.size());
  if (added) {
    std::string written;
    for (std::size_t i = from; i < line.codes.size(); ++i) written += to_utf8(line.codes[i]);
    replacements_.push_back({key, written, at, 0});
  }
  ++replacements_[found->second].count;
}

void TextEncoder::append_approximated(std::u32string_view unit, SourcePosition at,
                                      EncodedLine& line) {
  std::size_t from = line.codes.size();
  // Compatibility forms often suffice: U+FB01 becomes f and i. This counts as one approximated
  // unit, however many codes it gives.
  if (append_if_holdable(nfkc(unit), line)) {
    ++approximated_;
    record(unit, line, from, at);
    return;
  }
  int marks = 0;
  for (char32_t code : without_accents(nfkc(unit))) {
    // What has a form is written; a format character without one is dropped silently, without a
    // mark.
    if (append_if_holdable(std::u32string(1, code), line) || is_format_character(code)) continue;
    std::u32string ascii = transliterate(std::u32string(1, code), "Latin-ASCII");
    // A transliteration that gives the same code back has just failed above, and an empty one
    // would pass as success with nothing written, so neither is tried.
    if (ascii != std::u32string(1, code) && !ascii.empty() && append_if_holdable(ascii, line))
      continue;
    // kReplacementMark must have a CP932 form, since the result is written without a check.
    append_form(holdable(kReplacementMark), kReplacementMark, line);
    ++marks;
  }
  // Marks are counted singly, approximations by unit, and a unit with any mark counts only under
  // replaced_.
  if (marks > 0) {
    replaced_ += marks;
  } else {
    ++approximated_;
  }
  record(unit, line, from, at);
}

// Adds one finding for the unit, at the position of its first code without a form. Nothing is
// written for the unit, and encoding goes on, so one import can report many such characters.
void TextEncoder::refuse(const SourceText& line, std::size_t begin, std::size_t end) {
  for (std::size_t i = begin; i < end; ++i) {
    char32_t code = line[i].code;
    if (holdable(code) != kNotHoldable) continue;
    std::string message = described(std::u32string(1, code));
    message +=
        " has no CP932 (Shift-JIS) form that MEMORA can show; replace it, or import without "
        "--strict";
    findings_.push_back({line[i].at, message});
    return;
  }
}

EncodedLine TextEncoder::encode(const SourceText& line) {
  EncodedLine encoded;
  encode_into(line, encoded);
  return encoded;
}

// Encodes from index i as far as characters have forms of their own, and returns the index of the
// first one it did not take, or the line's size. That character has left nothing in encoded.
std::size_t TextEncoder::encode_run(const SourceText& line, std::size_t i, EncodedLine& encoded) {
  std::size_t count = line.size();
  std::size_t bytes_before = encoded.bytes.size();
  std::size_t codes_before = encoded.codes.size();
  // Room for the longest case, two bytes a character, is made once so that the loop can write
  // through bare pointers. Nothing may resize the strings until the loop is over; then they are
  // cut to what was written.
  encoded.bytes.resize(bytes_before + 2 * (count - i));
  encoded.codes.resize(codes_before + (count - i));
  char* bytes = encoded.bytes.data() + bytes_before;
  char32_t* codes = encoded.codes.data() + codes_before;
  // A character looked up as the one after, to see whether it combines, is not looked up again
  // as the one encoded.
  std::uint16_t form_ahead = kNotLookedUp;
  // Read through a pointer of its own: the bytes written could otherwise be the line's own.
  const SourceChar* chars = line.data();
  for (; i < count; ++i) {
    char32_t code = chars[i].code;
    std::uint16_t form = run_form(code, form_ahead);
    if (form == kNotHoldable) break;
    // The form belonged to this character. Left in place, it would be taken for that of the next
    // one when that lies below U+0300 and is not looked up.
    form_ahead = kNotLookedUp;
    if (i + 1 < count && chars[i + 1].code >= 0x300) {
      char32_t next = chars[i + 1].code;
      form_ahead = holdable(next);
      // Stops before the character, not at its mark, so that both reach append_encoded as one
      // unit: か before U+3099 must still be unwritten to be composed into が. A mark that has a
      // form needs no such care.
      if (form_ahead == kNotHoldable && combines(next)) break;
    }
    if (form > 0xFF) *bytes++ = static_cast<char>(form >> 8);
    *bytes++ = static_cast<char>(form & 0xFF);
    *codes++ = code;
  }
  encoded.bytes.resize(static_cast<std::size_t>(bytes - encoded.bytes.data()));
  encoded.codes.resize(static_cast<std::size_t>(codes - encoded.codes.data()));
  return i;
}

// Does the same straight from UTF-8, without building a SourceText. It returns a byte offset,
// always at the start of a character, and stops as well where the bytes cannot be decoded.
std::size_t TextEncoder::encode_run(std::string_view text, EncodedLine& encoded) {
  std::size_t size = text.size();
  std::size_t bytes_before = encoded.bytes.size();
  std::size_t codes_before = encoded.codes.size();
  // No character takes more bytes in CP932 than in UTF-8.
  encoded.bytes.resize(bytes_before + size);
  // A character has at least one byte, so there cannot be more codes than bytes.
  encoded.codes.resize(codes_before + size);
  char* bytes = encoded.bytes.data() + bytes_before;
  char32_t* codes = encoded.codes.data() + codes_before;
  // The character at offset i into code, and its length; 0 for one that run does not take.
  auto character_at = [&](std::size_t i, char32_t& code) -> std::size_t {
    const auto* at = reinterpret_cast<const unsigned char*>(text.data()) + i;
    if (at[0] < 0x80) {
      code = at[0];
      return 1;
    }
    // Kana and kanji, the most of Japanese text, need no further check.
    if (starts_with_plain_three_byte_character(at, size - i)) {
      // Joins 4, 6 and 6 bits: E3 81 82 gives 0x3000, 0x40 and 0x02, which is U+3042, あ.
      code = char32_t(at[0] & 0x0F) << 12 | char32_t(at[1] & 0x3F) << 6 | (at[2] & 0x3F);
      return 3;
    }
    std::optional<Utf8Character> character =
        decode_utf8_character(std::string_view(text.data() + i, size - i));
    if (!character) return 0;
    code = character->code_point;
    return character->length;
  };
  // Each character is decoded and looked up once: as the one after, to see whether it combines
  // (may_combine looks up a character from U+0300 on), then as the one encoded.
  std::size_t i = 0;
  char32_t code = 0;
  // Empty text gives length 0, so the loop does not start and the offset returned is 0.
  std::size_t length = size > 0 ? character_at(0, code) : 0;
  std::uint16_t form_ahead = kNotLookedUp;  // holdable(code), when code was looked up ahead
  while (length > 0) {
    // Printable ASCII followed by ASCII is written a byte at a time: each is its own CP932 form,
    // and no character below U+0300 combines.
    while (code >= 0x20 && code < 0x7F && i + 1 < size &&
           static_cast<unsigned char>(text[i + 1]) < 0x80) {
      *bytes++ = static_cast<char>(code);
      *codes++ = code;
      ++i;
      // length stays 1 here, because the loop goes on only to a byte below 0x80. The last ASCII
      // character before anything else is left to the general path, which checks it for a
      // following mark.
      code = static_cast<unsigned char>(text[i]);
      form_ahead = kNotLookedUp;
    }
    std::uint16_t form = run_form(code, form_ahead);
    if (form == kNotHoldable) break;
    std::size_t next_at = i + length;
    char32_t next = 0;
    std::size_t next_length = 0;
    form_ahead = kNotLookedUp;
    if (next_at < size) {
      next_length = character_at(next_at, next);
      // When the next bytes cannot be decoded, the current character is left unwritten too, and
      // the rest of the line is taken up from it.
      if (next_length == 0) break;
      if (next >= 0x300) {
        form_ahead = holdable(next);
        if (form_ahead == kNotHoldable && combines(next)) break;
      }
    }
    if (form > 0xFF) *bytes++ = static_cast<char>(form >> 8);
    *bytes++ = static_cast<char>(form & 0xFF);
    *codes++ = code;
    // The character looked at ahead becomes the current one with its form. At the end of the text
    // next_length is 0, which ends the loop with i at the size.
    i = next_at;
    code = next;
    length = next_length;
  }
  encoded.bytes.resize(static_cast<std::size_t>(bytes - encoded.bytes.data()));
  encoded.codes.resize(static_cast<std::size_t>(codes - encoded.codes.data()));
  return i;
}

void TextEncoder::encode_into(const PlainLine& text, const SourceText* label,
                              EncodedLine& encoded) {
  if (label) {
    // Label and text are joined before encoding, so tabs in the text count from the label's start
    // and a mark that opens the text joins the label's last character. Each character keeps its
    // own source position.
    SourceText labelled = *label;
    SourceText line = decode_plain_line(text.bytes, text.at);
    labelled.insert(labelled.end(), line.begin(), line.end());
    encode_into(labelled, encoded);
    return;
  }
  encoded.bytes.clear();
  encoded.codes.clear();
  std::size_t offset = encode_run(text.bytes, encoded);
  if (offset == text.bytes.size()) return;
  // Each character the run took is one code, in one column.
  SourcePosition at{text.at.line, text.at.column + static_cast<int>(encoded.codes.size())};
  // Appends after what the run wrote, without clearing, so tab stops still count from the start of
  // the line. After three kana the offset is 9 bytes, but the column moves by 3.
  append_encoded(decode_plain_line(text.bytes.substr(offset), at), encoded);
}

void TextEncoder::encode_into(const SourceText& line, EncodedLine& encoded) {
  encoded.bytes.clear();
  encoded.codes.clear();
  append_encoded(line, encoded);
}

// Each round either ends the line or gets past at least one character, even when the run takes
// none, so the loop cannot stand still. encoded may already hold the start of the line.
void TextEncoder::append_encoded(const SourceText& line, EncodedLine& encoded) {
  std::size_t i = 0;
  while (i < line.size()) {
    i = encode_run(line, i, encoded);
    if (i == line.size()) break;
    char32_t code = line[i].code;
    if (code == U'\t') {
      // Counts bytes, so a two-byte character fills two columns: after あ and one ASCII letter, 3
      // bytes, a tab becomes 5 blanks.
      std::size_t blanks = kTabStop - encoded.bytes.size() % kTabStop;
      encoded.bytes.append(blanks, ' ');
      encoded.codes.append(blanks, U' ');
      ++i;
      continue;
    }
    // Other control characters vanish without a finding or a replacement record.
    if (is_control(code)) {
      ++i;
      continue;
    }
    // A character without a form of its own, or with combining marks after it: the character
    // and the marks are one unit.
    std::size_t end = i + 1;
    while (end < line.size() && is_combining_mark(line[end].code)) ++end;
    std::u32string unit;
    for (std::size_t k = i; k < end; ++k) unit += line[k].code;
    // The failed first try has removed what it added, so the composed form starts from the same
    // place.
    if (!append_if_holdable(unit, encoded) && !append_if_holdable(nfc(unit), encoded)) {
      if (approximate_) {
        append_approximated(unit, line[i].at, encoded);
      } else {
        refuse(line, i, end);
      }
    }
    i = end;
  }
}

std::vector<Finding> replacement_warnings(const TextEncoder& encoder) {
  std::vector<Finding> warnings;
  const auto& replacements = encoder.replacements();
  for (std::size_t i = 0; i < replacements.size() && i < kFindingsShown; ++i) {
    const TextEncoder::Replacement& r = replacements[i];
    std::string message = described(r.original);
    message += r.written.empty() ? " dropped" : " written as \"" + r.written + "\"";
    if (r.count > 1) message += ", " + std::to_string(r.count) + " times";
    warnings.push_back({r.first, message});
  }
  // Counts the different units not shown, not their uses. The line belongs to no single place,
  // hence position 0, 0.
  if (replacements.size() > kFindingsShown) {
    warnings.push_back({{0, 0},
                        std::to_string(replacements.size() - kFindingsShown) +
                            " more characters written in another form"});
  }
  return warnings;
}

// data_file_parts calls this once all cards are encoded, so the exception carries refusals from
// the whole deck: the first 20, then one line with the number of the others.
void TextEncoder::throw_if_refused() const {
  if (findings_.empty()) return;
  std::vector<Finding> shown(
      findings_.begin(),
      findings_.begin() + static_cast<std::ptrdiff_t>(std::min(findings_.size(), kFindingsShown)));
  if (findings_.size() > kFindingsShown) {
    shown.push_back({{0, 0},
                     std::to_string(findings_.size() - kFindingsShown) +
                         " more characters without a CP932 form"});
  }
  throw FileRefused(std::move(shown));
}

}  // namespace memora::import
