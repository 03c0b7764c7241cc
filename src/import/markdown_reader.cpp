#include "import/markdown_reader.hpp"

#include <algorithm>
#include <optional>

#include "import/findings.hpp"

namespace memora::import {

namespace {

bool is_ascii_punctuation(char32_t c) {
  return (c >= U'!' && c <= U'/') || (c >= U':' && c <= U'@') || (c >= U'[' && c <= U'`') ||
         (c >= U'{' && c <= U'~');
}

bool is_word_character(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
         c >= 0x80;
}

std::size_t leading_spaces(const SourceText& line) {
  std::size_t n = 0;
  while (n < line.size() && line[n].code == U' ') ++n;
  return n;
}

struct Heading {
  int level = 0;
  SourceText text;
};

// "#" to "######" after at most three blanks, then a blank or the end of the line; a closing run
// of "#" after a blank is no part of the text.
std::optional<Heading> heading_of(const SourceText& line) {
  std::size_t i = leading_spaces(line);
  if (i > 3) return std::nullopt;
  std::size_t hashes = 0;
  while (i + hashes < line.size() && line[i + hashes].code == U'#') ++hashes;
  if (hashes == 0 || hashes > 6) return std::nullopt;
  std::size_t start = i + hashes;
  if (start < line.size() && !is_blank(line[start].code)) return std::nullopt;
  SourceText text =
      trimmed(SourceText(line.begin() + static_cast<std::ptrdiff_t>(start), line.end()));
  std::size_t end = text.size();
  while (end > 0 && text[end - 1].code == U'#') --end;
  if (end == 0 || is_blank(text[end - 1].code)) text.resize(end);
  return Heading{static_cast<int>(hashes), trimmed(text)};
}

// The fence a line opens or closes: its character and length, or nothing.
struct Fence {
  char32_t mark = 0;
  std::size_t length = 0;
};

std::optional<Fence> fence_of(const SourceText& line) {
  std::size_t i = leading_spaces(line);
  if (i > 3 || i >= line.size()) return std::nullopt;
  char32_t mark = line[i].code;
  if (mark != U'`' && mark != U'~') return std::nullopt;
  std::size_t length = 0;
  while (i + length < line.size() && line[i + length].code == mark) ++length;
  if (length < 3) return std::nullopt;
  return Fence{mark, length};
}

// One line of the file as the reader sees it: a heading, a fence line, or text (verbatim inside
// a fenced block).
struct MarkdownLine {
  std::optional<Heading> heading;
  bool fence = false;
  bool code = false;
  SourceText text;
};

std::vector<MarkdownLine> classify(const std::vector<SourceText>& lines, std::size_t first) {
  std::vector<MarkdownLine> result;
  std::optional<Fence> open;
  for (std::size_t i = first; i < lines.size(); ++i) {
    MarkdownLine line;
    line.text = lines[i];
    std::optional<Fence> fence = fence_of(lines[i]);
    if (open) {
      if (fence && fence->mark == open->mark && fence->length >= open->length) {
        line.fence = true;
        open.reset();
      } else {
        line.code = true;
      }
    } else if (fence) {
      line.fence = true;
      open = fence;
    } else {
      line.heading = heading_of(lines[i]);
    }
    result.push_back(std::move(line));
  }
  return result;
}

// The line after a front matter block ("---" on the first line up to the next "---" or "..."),
// or 0 when the file has none.
std::size_t after_front_matter(const std::vector<SourceText>& lines) {
  if (lines.empty() || !equals_ascii(trimmed(lines[0]), "---")) return 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    SourceText line = trimmed(lines[i]);
    if (equals_ascii(line, "---") || equals_ascii(line, "...")) return i + 1;
  }
  return 0;
}

// Delimiter runs of emphasis, strong emphasis and strike-through that pair up on one line.
void mark_emphasis(const SourceText& line, std::vector<bool>& dropped) {
  auto run_length = [&](std::size_t i) {
    std::size_t n = 0;
    while (i + n < line.size() && line[i + n].code == line[i].code && !dropped[i + n]) ++n;
    return n;
  };
  auto can_open = [&](std::size_t i, std::size_t n) {
    if (i + n >= line.size() || is_blank(line[i + n].code)) return false;
    return line[i].code != U'_' || i == 0 || !is_word_character(line[i - 1].code);
  };
  auto can_close = [&](std::size_t i, std::size_t n) {
    if (i == 0 || is_blank(line[i - 1].code)) return false;
    return line[i].code != U'_' || i + n >= line.size() || !is_word_character(line[i + n].code);
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    char32_t mark = line[i].code;
    if ((mark != U'*' && mark != U'_' && mark != U'~') || dropped[i]) continue;
    std::size_t n = run_length(i);
    if ((mark == U'~' && n != 2) || n > 3 || !can_open(i, n)) {
      i += n - 1;
      continue;
    }
    for (std::size_t j = i + n; j < line.size(); ++j) {
      if (line[j].code != mark || dropped[j]) continue;
      std::size_t m = run_length(j);
      if (m == n && can_close(j, m)) {
        std::fill(dropped.begin() + static_cast<std::ptrdiff_t>(i),
                  dropped.begin() + static_cast<std::ptrdiff_t>(i + n), true);
        std::fill(dropped.begin() + static_cast<std::ptrdiff_t>(j),
                  dropped.begin() + static_cast<std::ptrdiff_t>(j + m), true);
        break;
      }
      j += m - 1;
    }
    i += n - 1;
  }
}

// The index of the "]" that closes the "[" at i, and of the ")" of the "(" right after it.
std::optional<std::pair<std::size_t, std::size_t>> link_at(const SourceText& line, std::size_t i) {
  std::size_t close = i + 1;
  int depth = 1;
  for (; close < line.size(); ++close) {
    if (line[close].code == U'[') ++depth;
    if (line[close].code == U']' && --depth == 0) break;
  }
  if (close + 1 >= line.size() || line[close + 1].code != U'(') return std::nullopt;
  for (std::size_t end = close + 2; end < line.size(); ++end) {
    if (line[end].code == U')') return std::make_pair(close, end);
  }
  return std::nullopt;
}

}  // namespace

SourceText markdown_inline(const SourceText& line) {
  std::vector<bool> dropped(line.size(), false);
  std::vector<bool> literal(line.size(), false);
  for (std::size_t i = 0; i < line.size(); ++i) {
    char32_t c = line[i].code;
    if (literal[i] || dropped[i]) continue;
    if (c == U'\\') {
      if (i + 1 == line.size()) {
        dropped[i] = true;  // a hard line break
      } else if (is_ascii_punctuation(line[i + 1].code)) {
        dropped[i] = true;
        literal[i + 1] = true;
      }
    } else if (c == U'`') {
      std::size_t n = 0;
      while (i + n < line.size() && line[i + n].code == U'`') ++n;
      for (std::size_t j = i + n; j < line.size(); ++j) {
        std::size_t m = 0;
        while (j + m < line.size() && line[j + m].code == U'`') ++m;
        if (m == n) {
          std::fill(dropped.begin() + static_cast<std::ptrdiff_t>(i),
                    dropped.begin() + static_cast<std::ptrdiff_t>(i + n), true);
          std::fill(literal.begin() + static_cast<std::ptrdiff_t>(i + n),
                    literal.begin() + static_cast<std::ptrdiff_t>(j), true);
          std::fill(dropped.begin() + static_cast<std::ptrdiff_t>(j),
                    dropped.begin() + static_cast<std::ptrdiff_t>(j + m), true);
          break;
        }
        if (m > 0) j += m - 1;
      }
      i += n - 1;
    } else if (c == U'[' || (c == U'!' && i + 1 < line.size() && line[i + 1].code == U'[')) {
      std::size_t open = c == U'!' ? i + 1 : i;
      if (auto link = link_at(line, open)) {
        for (std::size_t k = i; k <= open; ++k) dropped[k] = true;
        for (std::size_t k = link->first; k <= link->second; ++k) dropped[k] = true;
      }
    }
  }
  SourceText without_code;
  std::vector<bool> kept_literal;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (dropped[i]) continue;
    without_code.push_back(line[i]);
    kept_literal.push_back(literal[i]);
  }
  std::vector<bool> emphasis(without_code.size(), false);
  // Literal characters (code, escapes) never delimit emphasis: hide them behind a blank-free
  // stand-in so that they neither open nor close a run.
  SourceText scan = without_code;
  for (std::size_t i = 0; i < scan.size(); ++i) {
    if (kept_literal[i]) scan[i].code = U'x';
  }
  mark_emphasis(scan, emphasis);
  SourceText result;
  for (std::size_t i = 0; i < without_code.size(); ++i) {
    if (!emphasis[i]) result.push_back(without_code[i]);
  }
  return result;
}

Deck read_markdown(const SourceText& text) {
  std::vector<SourceText> source_lines = split_lines(text);
  std::vector<MarkdownLine> lines = classify(source_lines, after_front_matter(source_lines));
  std::vector<std::size_t> headings;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].heading) headings.push_back(i);
  }
  if (headings.empty()) {
    throw FileRefused({0, 0},
                      "no heading: in a Markdown file each heading (\"# ...\") is a question and "
                      "the text under it its answer");
  }
  auto level = [&](std::size_t i) { return lines[i].heading->level; };
  int top =
      level(*std::min_element(headings.begin(), headings.end(),
                              [&](std::size_t a, std::size_t b) { return level(a) < level(b); }));
  long tops = std::count_if(headings.begin(), headings.end(),
                            [&](std::size_t i) { return level(i) == top; });
  Deck deck;
  int question_level = top;
  std::optional<std::size_t> title_line;
  if (tops == 1 && level(headings.front()) == top && headings.size() > 1) {
    title_line = headings.front();
    deck.title = markdown_inline(lines[headings.front()].heading->text);
    question_level = level(headings[1]);
    for (std::size_t k = 1; k < headings.size(); ++k)
      question_level = std::min(question_level, level(headings[k]));
  }

  Card* card = nullptr;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const MarkdownLine& line = lines[i];
    if (i == title_line) continue;
    if (line.heading && line.heading->level == question_level) {
      deck.cards.push_back(Card{{markdown_inline(line.heading->text)}, {}});
      card = &deck.cards.back();
      continue;
    }
    if (line.fence) continue;
    SourceText shown = line.code      ? line.text
                       : line.heading ? markdown_inline(line.heading->text)
                                      : markdown_inline(line.text);
    (card ? card->answer : deck.preamble).push_back(std::move(shown));
  }
  for (Card& each : deck.cards) trim_blank_lines(each.answer);
  trim_blank_lines(deck.preamble);
  return deck;
}

}  // namespace memora::import
