/*
 * Cuts a row of CP932 bytes into glyphs by looking up each byte or byte pair in a table decoded
 * beforehand, one table for each terminal charset. A pair is tried first, then the single byte,
 * then the neutral cell, so every byte of the row belongs to exactly one glyph and a glyph's
 * column equals its byte offset. The glyphs only view the text in the tables, which therefore must
 * not change once built.
 */
#include "terminal/cell_glyphs.hpp"

#include <array>
#include <optional>
#include <string>

#include "encoding/cp932.hpp"
#include "encoding/utf8.hpp"
#include "terminal/control_picture.hpp"

namespace memora {

namespace {

// Reverse video marks a cell that is not part of the text. A neutral cell is a reverse-video
// question mark, one cell wide on every terminal.
constexpr std::string_view kReverse = "\x1b[7m";
constexpr std::string_view kNormal = "\x1b[27m";
constexpr std::string_view kNeutralCell = "\x1b[7m?\x1b[27m";

struct Entry {
  std::string text;  // empty: the bytes form no character
  bool width_uncertain = false;
};

// Every single byte and every lead and trail pair of CP932, decoded once.
class GlyphTable {
 public:
  explicit GlyphTable(TerminalCharset charset) {
    for (int byte = 0; byte < 256; ++byte) {
      auto value = static_cast<unsigned char>(byte);
      // Tested before the single-cell check, which rejects control bytes. On a Shift-JIS terminal
      // they do reach that check, keep an empty text and so end up as the neutral cell.
      if (is_control_byte(value) && charset == TerminalCharset::utf8) {
        // A text's control byte: its picture, marked as not part of the text.
        single_[value].text = std::string(kReverse) + control_picture(value) + std::string(kNormal);
        continue;
      }
      if (!is_single_cell_byte(value)) continue;
      std::string bytes(1, static_cast<char>(value));
      std::optional<std::string> decoded = decode_cp932_character(bytes);
      if (!decoded) continue;
      single_[value].text = charset == TerminalCharset::utf8 ? *decoded : bytes;
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (!is_cp932_lead_byte(static_cast<unsigned char>(lead))) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        if (!is_cp932_trail_byte(static_cast<unsigned char>(trail))) continue;
        std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
        std::optional<std::string> decoded = decode_cp932_character(bytes);
        if (!decoded) continue;
        char32_t code_point = first_code_point(*decoded);
        // A pair that decodes to a control would act on the terminal instead of showing, so its
        // entry stays empty.
        if (is_control_code_point(code_point)) continue;
        Entry& entry = pairs_[static_cast<std::size_t>(lead * 256 + trail)];
        if (charset == TerminalCharset::utf8) {
          entry.text = *decoded;
          // U+3042 lies in the always-wide ranges and is certain; the arrow U+2190 does not and is
          // marked. Shift-JIS entries keep false.
          entry.width_uncertain = !always_wide(code_point);
        } else {
          entry.text = bytes;
        }
      }
    }
  }

  const Entry& single(unsigned char byte) const { return single_[byte]; }
  const Entry& pair(unsigned char lead, unsigned char trail) const {
    return pairs_[static_cast<std::size_t>(lead * 256 + trail)];
  }

 private:
  std::array<Entry, 256> single_;
  // Indexed by lead * 256 + trail, so 0x81 0x40 is entry 33088. With 65536 strings the table is
  // too large to put on a stack.
  std::array<Entry, 256 * 256> pairs_;
};

const GlyphTable& table(TerminalCharset charset) {
  // Both tables are built on the first call, whichever charset it asks for.
  static const GlyphTable utf8(TerminalCharset::utf8);
  static const GlyphTable shift_jis(TerminalCharset::shift_jis);
  return charset == TerminalCharset::utf8 ? utf8 : shift_jis;
}

}  // namespace

bool always_wide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
         (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF01 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6);
}

std::vector<Glyph> row_glyphs(std::string_view cells, TerminalCharset charset) {
  const GlyphTable& glyphs = table(charset);
  std::vector<Glyph> row;
  row.reserve(cells.size());
  std::size_t i = 0;
  while (i < cells.size()) {
    auto byte = static_cast<unsigned char>(cells[i]);
    int column = static_cast<int>(i);
    // A lead byte in the last cell, or one whose pair has no text, falls through and uses up one
    // byte only. In 0x81 0x20 the first byte becomes a neutral cell and the space is then read on
    // its own.
    if (is_cp932_lead_byte(byte) && i + 1 < cells.size()) {
      const Entry& pair = glyphs.pair(byte, static_cast<unsigned char>(cells[i + 1]));
      if (!pair.text.empty()) {
        row.push_back({column, 2, pair.text, pair.width_uncertain});
        i += 2;
        continue;
      }
    }
    const Entry& single = glyphs.single(byte);
    row.push_back({column, 1, single.text.empty() ? kNeutralCell : std::string_view(single.text)});
    ++i;
  }
  return row;
}

}  // namespace memora
