#include "import/datafile/line_wrap.hpp"

#include <algorithm>
#include <string_view>

#include "data/line_widths.hpp"
#include "encoding/cp932.hpp"
#include "import/markup/marker_lines.hpp"

namespace memora::import {

namespace {

// Characters that never begin a line, and those that never end one.
constexpr std::u32string_view kNoLineStart =
    U"、。，．・：；？！ー～…‥）〕］｝〉》」』】’”々ゝゞヽヾぁぃぅぇぉっゃゅょゎァィゥェォッャュョ"
    U"ヮヵヶ"
    U"｡｣､･ｰｧｨｩｪｫｬｭｮｯﾞﾟ)]},.!?:;%";
constexpr std::u32string_view kNoLineEnd = U"（〔［｛〈《「『【‘“([{";

// A line's characters: where each begins in its bytes, with the end of the last after them.
std::vector<std::size_t> character_starts(const EncodedLine& line) {
  std::vector<std::size_t> starts;
  starts.reserve(line.codes.size() + 1);
  for (std::size_t at = 0; at < line.bytes.size(); at += cp932_character_length(line.bytes, at)) {
    starts.push_back(at);
  }
  starts.push_back(line.bytes.size());
  return starts;
}

// Whether the piece of line that begins at character s could read as a marker line: only its
// blanks and the two characters after them tell, so only they are looked at (a piece never
// copies the rest of a long line).
bool piece_begins_like_marker(const EncodedLine& line, std::size_t s) {
  std::u32string_view codes = line.codes;
  std::size_t i = s;
  while (i < codes.size() && (codes[i] == U' ' || codes[i] == U'\u3000')) ++i;
  return begins_like_marker(codes.substr(std::min(i, codes.size()), 2));
}

// Breaks a line longer than one piece.
class Wrapper {
 public:
  explicit Wrapper(const EncodedLine& line) : line_(line), starts_(character_starts(line)) {}

  void append_pieces(DataLines& lines) {
    std::size_t first = lines.count;
    std::size_t count = line_.codes.size();
    std::size_t s = 0;
    do {
      if (lines.count > first) {
        while (s < count && is_blank(s)) ++s;
        if (s == count) break;
      }
      bool escape = piece_begins_like_marker(line_, s);
      std::size_t budget = kViewerLineBytes - (escape ? 1 : 0);
      std::size_t e = s;
      while (e < count && starts_[e + 1] - starts_[s] <= budget) ++e;
      if (e == count) {
        add_piece(lines, s, e, escape);
        break;
      }
      std::size_t b = e;
      while (b > s && !can_break_before(b)) --b;
      if (b == s) b = e;
      add_piece(lines, s, b, escape);
      s = b;
    } while (s < count);
  }

 private:
  bool is_blank(std::size_t k) const { return line_.codes[k] == U' '; }

  // Double-byte characters and half-width katakana: text that has no blanks between its words.
  bool is_wide(std::size_t k) const {
    auto first = static_cast<unsigned char>(line_.bytes[starts_[k]]);
    return starts_[k + 1] - starts_[k] == 2 || (first >= 0xA1 && first <= 0xDF);
  }

  bool can_break_before(std::size_t b) const {
    if (is_blank(b - 1) || is_blank(b)) return true;
    if (!is_wide(b - 1) && !is_wide(b)) return false;
    return kNoLineStart.find(line_.codes[b]) == std::u32string_view::npos &&
           kNoLineEnd.find(line_.codes[b - 1]) == std::u32string_view::npos;
  }

  void add_piece(DataLines& lines, std::size_t begin, std::size_t end, bool escape) const {
    while (end > begin && is_blank(end - 1)) --end;
    if (escape) lines.text += '\\';
    lines.add(std::string_view(line_.bytes).substr(starts_[begin], starts_[end] - starts_[begin]));
  }

  const EncodedLine& line_;
  std::vector<std::size_t> starts_;
};

}  // namespace

void append_wrapped_line(const EncodedLine& line, DataLines& lines) {
  bool escape = piece_begins_like_marker(line, 0);
  // A line that fits, most lines: itself, without the blanks at its end.
  if (line.bytes.size() + (escape ? 1 : 0) <= kViewerLineBytes) {
    std::size_t end = line.bytes.find_last_not_of(' ');
    end = end == std::string::npos ? 0 : end + 1;
    if (escape) lines.text += '\\';
    lines.add(std::string_view(line.bytes).substr(0, end));
    return;
  }
  Wrapper(line).append_pieces(lines);
}

std::vector<std::string> wrap_line(const EncodedLine& line) {
  DataLines wrapped;
  append_wrapped_line(line, wrapped);
  std::vector<std::string> lines;
  std::string_view text = wrapped.text;
  for (std::size_t end; (end = text.find("\r\n")) != std::string_view::npos;
       text.remove_prefix(end + 2)) {
    lines.emplace_back(text.substr(0, end));
  }
  return lines;
}

}  // namespace memora::import
