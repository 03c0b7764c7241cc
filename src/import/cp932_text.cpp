/*
 * Encodes decoded source lines into CP932, keeping each character's bytes beside its code point. A
 * unit, a character with its combining marks, is tried as it stands, then in composed form; if
 * both fail it is approximated or refused, as the encoder's mode says. Lookups, replacements and
 * refusals gather in the encoder across lines. A refusal does not stop encoding, so the caller
 * must call throw_if_refused after the last line, and can turn the replacements into warnings.
 */
#include "import/cp932_text.hpp"

#include <cstdio>

#include "encoding/cp932.hpp"
#include "import/unicode_forms.hpp"

namespace memora::import {

namespace {

constexpr std::size_t kTabStop = 8;
constexpr std::size_t kFindingsShown = 20;

bool is_control(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

bool is_private_use(char32_t code) {
  return (code >= 0xE000 && code <= 0xF8FF) || code >= 0xF0000;
}

// The buffer has room for "U+", eight hex digits and the end. Shorter codes are padded to four
// digits: U+0041, but U+1F600.
std::string code_point_text(char32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
  return text;
}

std::size_t byte_count(const EncodedLine& line) {
  std::size_t bytes = 0;
  for (const EncodedChar& c : line) bytes += c.bytes.size();
  return bytes;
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
  if (!name.empty()) text += " " + name;
  if (is_graphic(codes[0])) text += " (" + to_utf8(codes[0]) + ")";
  return text;
}

}  // namespace

// Moves on by whole characters, so that a two-byte character is never cut: three of them under a
// limit of 5 give 4 bytes. A lead byte that ends the text counts as two, and substr brings the
// length back to the text's end.
std::string_view cp932_prefix(std::string_view text, std::size_t limit) {
  std::size_t end = 0;
  while (end < text.size()) {
    std::size_t width = is_cp932_lead_byte(static_cast<unsigned char>(text[end])) ? 2 : 1;
    if (end + width > limit) break;
    end += width;
  }
  return text.substr(0, end);
}

std::string cp932_bytes(const EncodedLine& line) {
  std::string text;
  for (const EncodedChar& c : line) text += c.bytes;
  return text;
}

// Gives the bytes of a code, or nothing when it has no form. The yen sign and the overline take
// the bytes of their fullwidth forms, though callers still keep the original code beside them.
std::optional<std::string> TextEncoder::holdable(char32_t code) {
  if (code < 0x80) return std::string(1, static_cast<char>(code));
  auto known = known_.find(code);
  if (known != known_.end()) return known->second;
  std::optional<std::string> bytes;
  if (!is_private_use(code)) {
    char32_t written = code == U'\u00A5' ? U'￥' : code == U'\u203E' ? U'￣' : code;
    bytes = encode_cp932_character(written);
    // A code outside ASCII that came out as an ASCII byte would be read back as another character,
    // so it counts as having no form.
    if (bytes && bytes->size() == 1 && static_cast<unsigned char>((*bytes)[0]) < 0x80) {
      bytes.reset();
    }
  }
  // Failures are stored too, as an empty value, so a code without a form is also looked up once.
  known_.emplace(code, bytes);
  return bytes;
}

// Adds the whole unit or nothing: for e and U+0301 the e goes in first, the mark has no form, and
// the line is cut back to its old length.
bool TextEncoder::append_if_holdable(std::u32string_view unit, EncodedLine& line) {
  std::size_t before = line.size();
  for (char32_t code : unit) {
    std::optional<std::string> bytes = holdable(code);
    if (!bytes) {
      line.resize(before);
      return false;
    }
    line.push_back({std::move(*bytes), code});
  }
  return true;
}

void TextEncoder::record(std::u32string_view unit, const EncodedLine& line, std::size_t from,
                         SourcePosition at) {
  std::u32string key(unit);
  // The value is the index the new entry will have in replacements_. Later uses of the same unit
  // find it and only raise the count, so the first position and written form stay.
  auto [found, added] = replacement_of_.emplace(key, replacements_.size());
  if (added) {
    std::string written;
    for (std::size_t i = from; i < line.size(); ++i) written += to_utf8(line[i].code);
    replacements_.push_back({key, written, at, 0});
  }
  ++replacements_[found->second].count;
}

// Tries the compatibility form as a whole first: the ligature U+FB01 becomes f and i. Failing
// that, it goes code by code with accents taken off, then through an ASCII transliteration, and
// last writes the replacement mark.
void TextEncoder::append_approximated(std::u32string_view unit, SourcePosition at,
                                      EncodedLine& line) {
  std::size_t from = line.size();
  if (append_if_holdable(nfkc(unit), line)) {
    ++approximated_;
    record(unit, line, from, at);
    return;
  }
  int marks = 0;
  for (char32_t code : without_accents(nfkc(unit))) {
    // A format character without a form is left out with no mark. A unit made of nothing else is
    // recorded with an empty written form, which the warning calls dropped.
    if (append_if_holdable(std::u32string(1, code), line) || is_format_character(code)) continue;
    std::u32string ascii = transliterate(std::u32string(1, code), "Latin-ASCII");
    if (ascii != std::u32string(1, code) && !ascii.empty() && append_if_holdable(ascii, line))
      continue;
    line.push_back({*holdable(kReplacementMark), kReplacementMark});
    ++marks;
  }
  // replaced_ counts marks, approximated_ counts units: a unit that needed two marks adds 2 to the
  // first and nothing to the second.
  if (marks > 0) {
    replaced_ += marks;
  } else {
    ++approximated_;
  }
  record(unit, line, from, at);
}

// Reports the first code of the unit that has no form, so a unit gives one finding. One is there
// to find, as append_if_holdable has just failed on the same codes.
void TextEncoder::refuse(const SourceText& line, std::size_t begin, std::size_t end) {
  for (std::size_t i = begin; i < end; ++i) {
    char32_t code = line[i].code;
    if (holdable(code)) continue;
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
  std::size_t i = 0;
  while (i < line.size()) {
    char32_t code = line[i].code;
    if (code == U'\t') {
      // Columns are counted in bytes, so a two-byte character fills two. After 3 bytes a tab gives
      // 5 blanks; after 8 it gives 8, never 0.
      std::size_t blanks = kTabStop - byte_count(encoded) % kTabStop;
      for (std::size_t k = 0; k < blanks; ++k) encoded.push_back({" ", U' '});
      ++i;
      continue;
    }
    if (is_control(code)) {
      ++i;
      continue;
    }
    // Plain ASCII, the most of most files, with no mark after it: itself.
    if (code < 0x80 && (i + 1 == line.size() || line[i + 1].code < 0x300)) {
      encoded.push_back({std::string(1, static_cast<char>(code)), code});
      ++i;
      continue;
    }
    // A character and the combining marks that follow it are one unit.
    std::size_t end = i + 1;
    while (end < line.size() && is_combining_mark(line[end].code)) ++end;
    std::u32string unit;
    for (std::size_t k = i; k < end; ++k) unit += line[k].code;
    // The composed form saves pairs whose mark has no form: か with U+3099 fails as it stands, but
    // composes to が, which CP932 holds.
    if (!append_if_holdable(unit, encoded) && !append_if_holdable(nfc(unit), encoded)) {
      if (approximate_) {
        append_approximated(unit, line[i].at, encoded);
      } else {
        refuse(line, i, end);
      }
    }
    i = end;
  }
  return encoded;
}

std::vector<Finding> replacement_warnings(const TextEncoder& encoder) {
  std::vector<Finding> warnings;
  const auto& replacements = encoder.replacements();
  // The limit is on different units, not on their uses: 25 of them give 20 warnings and one
  // closing line for the other 5.
  for (std::size_t i = 0; i < replacements.size() && i < kFindingsShown; ++i) {
    const TextEncoder::Replacement& r = replacements[i];
    std::string message = described(r.original);
    message += r.written.empty() ? " dropped" : " written as \"" + r.written + "\"";
    if (r.count > 1) message += ", " + std::to_string(r.count) + " times";
    warnings.push_back({r.first, message});
  }
  if (replacements.size() > kFindingsShown) {
    warnings.push_back({{0, 0},
                        std::to_string(replacements.size() - kFindingsShown) +
                            " more characters written in another form"});
  }
  return warnings;
}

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
