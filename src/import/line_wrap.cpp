#include "import/line_wrap.hpp"

#include <string_view>

#include "data/line_widths.hpp"
#include "import/marker_lines.hpp"

namespace memora::import {

namespace {

// Characters that never begin a line, and those that never end one.
constexpr std::u32string_view kNoLineStart =
    U"、。，．・：；？！ー～…‥）〕］｝〉》」』】’”々ゝゞヽヾぁぃぅぇぉっゃゅょゎァィゥェォッャュョ"
    U"ヮヵヶ"
    U"｡｣､･ｰｧｨｩｪｫｬｭｮｯﾞﾟ)]},.!?:;%";
constexpr std::u32string_view kNoLineEnd = U"（〔［｛〈《「『【‘“([{";

bool is_blank(const EncodedChar& c) {
  return c.code == U' ';
}

// Double-byte characters and half-width katakana: text that has no blanks between its words.
bool is_wide(const EncodedChar& c) {
  auto first = static_cast<unsigned char>(c.bytes[0]);
  return c.bytes.size() == 2 || (first >= 0xA1 && first <= 0xDF);
}

bool can_break_before(const EncodedLine& line, std::size_t b) {
  const EncodedChar& before = line[b - 1];
  const EncodedChar& after = line[b];
  if (is_blank(before) || is_blank(after)) return true;
  if (!is_wide(before) && !is_wide(after)) return false;
  return kNoLineStart.find(after.code) == std::u32string_view::npos &&
         kNoLineEnd.find(before.code) == std::u32string_view::npos;
}

// Whether the piece of line that begins at s could read as a marker line: only its blanks and
// the two characters after them tell, so only they are looked at (a piece never copies the rest
// of a long line).
bool piece_begins_like_marker(const EncodedLine& line, std::size_t s) {
  std::u32string codes;
  std::size_t i = s;
  while (i < line.size() && (is_blank(line[i]) || line[i].code == U'\u3000')) ++i;
  for (std::size_t k = i; k < line.size() && k < i + 2; ++k) codes += line[k].code;
  return begins_like_marker(codes);
}

std::string line_text(const EncodedLine& line, std::size_t begin, std::size_t end, bool escape) {
  while (end > begin && is_blank(line[end - 1])) --end;
  std::string text = escape ? "\\" : "";
  for (std::size_t i = begin; i < end; ++i) text += line[i].bytes;
  return text;
}

}  // namespace

std::vector<std::string> wrap_line(const EncodedLine& line) {
  std::vector<std::string> lines;
  std::size_t s = 0;
  do {
    if (!lines.empty()) {
      while (s < line.size() && is_blank(line[s])) ++s;
      if (s == line.size()) break;
    }
    bool escape = piece_begins_like_marker(line, s);
    std::size_t budget = kViewerLineBytes - (escape ? 1 : 0);
    std::size_t e = s;
    std::size_t width = 0;
    while (e < line.size() && width + line[e].bytes.size() <= budget)
      width += line[e++].bytes.size();
    if (e == line.size()) {
      lines.push_back(line_text(line, s, e, escape));
      break;
    }
    std::size_t b = e;
    while (b > s && !can_break_before(line, b)) --b;
    if (b == s) b = e;
    lines.push_back(line_text(line, s, b, escape));
    s = b;
  } while (s < line.size());
  return lines;
}

}  // namespace memora::import
