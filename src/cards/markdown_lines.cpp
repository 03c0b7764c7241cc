/*
 * Reads one line of Markdown by itself, with no state kept between calls. Undoing inline marks
 * works by flagging characters as dropped or literal and then copying what is left, so each
 * remaining character keeps its index in the line. The question and answer reader runs on that
 * cleaned text, while the heading and separator readers work on the raw line and return positions
 * in it. The last function joins these three readers into one yes or no.
 */
#include "cards/markdown_lines.hpp"

#include <algorithm>
#include <map>
#include <string>

namespace memora::cards {

namespace {

bool is_ascii_punctuation(char32_t c) {
  return (c >= U'!' && c <= U'/') || (c >= U':' && c <= U'@') || (c >= U'[' && c <= U'`') ||
         (c >= U'{' && c <= U'~');
}

// Every character beyond ASCII counts as part of a word, so an underscore right after a kanji
// opens no emphasis, just as in snake_case.
bool is_word_character(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
         c >= 0x80;
}

bool is_blank_or_line_end(char32_t c) {
  return is_blank(c) || c == U'\n';
}

// [begin, end) without the blanks at either side.
void trim(std::u32string_view line, std::size_t& begin, std::size_t& end) {
  while (begin < end && is_blank_or_line_end(line[begin])) ++begin;
  while (end > begin && is_blank_or_line_end(line[end - 1])) --end;
}

ShownText trimmed(ShownText text) {
  auto blank = [](const ShownChar& c) { return is_blank_or_line_end(c.code); };
  text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
  text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
  return text;
}

// Delimiter runs of emphasis, strong emphasis and strike-through that pair up on one line.
void mark_emphasis(std::u32string_view line, std::vector<bool>& dropped) {
  auto run_length = [&](std::size_t i) {
    std::size_t n = 0;
    while (i + n < line.size() && line[i + n] == line[i] && !dropped[i + n]) ++n;
    return n;
  };
  // A run opens only if a character other than a blank follows it, so the star in "2 * 3" stays.
  // An underscore must also not follow a word character; stars and tildes may open inside a word.
  auto can_open = [&](std::size_t i, std::size_t n) {
    if (i + n >= line.size() || is_blank(line[i + n])) return false;
    return line[i] != U'_' || i == 0 || !is_word_character(line[i - 1]);
  };
  auto can_close = [&](std::size_t i, std::size_t n) {
    if (i == 0 || is_blank(line[i - 1])) return false;
    return line[i] != U'_' || i + n >= line.size() || !is_word_character(line[i + n]);
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    char32_t mark = line[i];
    if ((mark != U'*' && mark != U'_' && mark != U'~') || dropped[i]) continue;
    std::size_t n = run_length(i);
    // Strike-through needs exactly two tildes, and runs of four or more marks are plain text. The
    // whole run is skipped, so that its tail is not tried as a shorter run.
    if ((mark == U'~' && n != 2) || n > 3 || !can_open(i, n)) {
      i += n - 1;
      continue;
    }
    // The partner is the first later run of the same mark and the same length that can close. In
    // "**a *b* c**" the single stars are passed over here, and the outer loop pairs them later.
    for (std::size_t j = i + n; j < line.size(); ++j) {
      if (line[j] != mark || dropped[j]) continue;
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
std::optional<std::pair<std::size_t, std::size_t>> link_at(std::u32string_view line,
                                                           std::size_t i) {
  // Brackets nest, so in "[a [b] c](d)" the link text ends at the second "]".
  std::size_t close = i + 1;
  int depth = 1;
  for (; close < line.size(); ++close) {
    if (line[close] == U'[') ++depth;
    if (line[close] == U']' && --depth == 0) break;
  }
  if (close + 1 >= line.size() || line[close + 1] != U'(') return std::nullopt;
  for (std::size_t end = close + 2; end < line.size(); ++end) {
    if (line[end] == U')') return std::make_pair(close, end);
  }
  return std::nullopt;
}

}  // namespace

// Escapes, code spans and links are settled first, on the raw line. Emphasis is looked for only in
// what they leave, so a star in code or in a link's target cannot pair with one in the text.
ShownText markdown_inline(std::u32string_view line) {
  std::vector<bool> dropped(line.size(), false);
  std::vector<bool> literal(line.size(), false);
  std::map<std::size_t, ShownText> inserted;  // text that stands before a character
  for (std::size_t i = 0; i < line.size(); ++i) {
    char32_t c = line[i];
    if (literal[i] || dropped[i]) continue;
    if (c == U'\\') {
      if (i + 1 == line.size()) {
        dropped[i] = true;  // a hard line break
      } else if (is_ascii_punctuation(line[i + 1])) {
        // Only punctuation can be escaped: "\*" shows a plain star, while the backslash in "\d"
        // stays.
        dropped[i] = true;
        literal[i + 1] = true;
      }
    } else if (c == U'`') {
      std::size_t n = 0;
      while (i + n < line.size() && line[i + n] == U'`') ++n;
      // Only a run of exactly n backticks closes the span, so a double backtick inside a
      // single-backtick span is content. Without a closing run the opening one stays as text.
      for (std::size_t j = i + n; j < line.size(); ++j) {
        std::size_t m = 0;
        while (j + m < line.size() && line[j + m] == U'`') ++m;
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
    } else if (c == U'[' || (c == U'!' && i + 1 < line.size() && line[i + 1] == U'[')) {
      std::size_t open = c == U'!' ? i + 1 : i;
      if (auto link = link_at(line, open)) {
        // The words between the brackets are not dropped, so the loop goes on into them and undoes
        // the marks there.
        for (std::size_t k = i; k <= open; ++k) dropped[k] = true;
        for (std::size_t k = link->first; k <= link->second; ++k) dropped[k] = true;
        if (c == U'!' && link->first == open + 1) {
          // A picture without words: its file's name stands in its place, so that a question
          // that is only a picture is not empty.
          std::size_t name = link->second;
          while (name > link->first + 2 && line[name - 1] != U'/') --name;
          // For "![](img/cat.png)" the name begins at 8, after the last slash, and the text
          // becomes "[画像 cat.png]". The prefix carries index 0, the name its own indexes 8 to 14
          // and the closing bracket 15, so the indexes never run backwards.
          ShownText shown;
          for (char32_t mark : std::u32string_view(U"[画像 ")) shown.push_back({mark, i});
          for (std::size_t k = name; k < link->second; ++k) shown.push_back({line[k], k});
          shown.push_back({U']', link->second});
          inserted.emplace(i, std::move(shown));
        }
      }
    }
  }
  ShownText without_code;
  std::vector<bool> kept_literal;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // This must come before the test for dropped characters, because the "!" that the text is
    // keyed by is itself dropped. The text counts as literal, so underscores in a file name
    // survive.
    if (auto text = inserted.find(i); text != inserted.end()) {
      without_code.insert(without_code.end(), text->second.begin(), text->second.end());
      kept_literal.insert(kept_literal.end(), text->second.size(), true);
    }
    if (dropped[i]) continue;
    without_code.push_back({line[i], i});
    kept_literal.push_back(literal[i]);
  }
  // Literal characters (code, escapes) never delimit emphasis: hide them behind a blank-free
  // stand-in so that they neither open nor close a run.
  std::u32string scan;
  for (std::size_t i = 0; i < without_code.size(); ++i) {
    scan += kept_literal[i] ? U'x' : without_code[i].code;
  }
  // The scan has one character for each shown one, so a flag at i here belongs to without_code[i].
  std::vector<bool> emphasis(without_code.size(), false);
  mark_emphasis(scan, emphasis);
  ShownText result;
  for (std::size_t i = 0; i < without_code.size(); ++i) {
    if (!emphasis[i]) result.push_back(without_code[i]);
  }
  return result;
}

std::optional<MarkdownHeading> markdown_heading(std::u32string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == U' ') ++i;
  if (i > 3) return std::nullopt;
  std::size_t hashes = 0;
  while (i + hashes < line.size() && line[i + hashes] == U'#') ++hashes;
  if (hashes == 0 || hashes > 6) return std::nullopt;
  std::size_t begin = i + hashes;
  if (begin < line.size() && !is_blank(line[begin])) return std::nullopt;
  std::size_t end = line.size();
  trim(line, begin, end);
  // In "## Title ##" the text first spans 3 to 11; the closing run starts at 9 after a blank, so
  // the end moves to 9 and the second trim brings it to 8. In "# C#" no blank precedes the last
  // "#", which stays.
  std::size_t closing = end;
  while (closing > begin && line[closing - 1] == U'#') --closing;
  if (closing == begin || is_blank(line[closing - 1])) end = closing;
  trim(line, begin, end);
  return MarkdownHeading{static_cast<int>(hashes), begin, end};
}

std::optional<QuestionAnswerLine> question_answer_line(std::u32string_view line) {
  // Marks are undone before the label is looked for, so "**Q:** text" is read as "Q: text".
  ShownText shown = trimmed(markdown_inline(line));
  std::size_t colon = 0;
  // The longest label, "question", has 8 characters, so a colon at index 9 or later cannot end
  // one.
  while (colon < shown.size() && colon < 9 && shown[colon].code != U':' &&
         shown[colon].code != U'：')
    ++colon;
  if (colon == shown.size() || colon >= 9) return std::nullopt;
  std::u32string label;
  for (std::size_t i = 0; i < colon; ++i) label += ascii_lower(shown[i].code);
  bool question = label == U"q" || label == U"question";
  if (!question && label != U"a" && label != U"answer") return std::nullopt;
  shown.erase(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(colon) + 1);
  return QuestionAnswerLine{question, trimmed(std::move(shown))};
}

std::optional<std::size_t> inline_separator(std::u32string_view line) {
  bool code = false;
  int braces = 0;
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    char32_t c = line[i];
    if (c == U'`') code = !code;
    if (code) continue;
    // Cloze deletions are counted by their double braces, so the "::" in "{{c1::Paris}}" is passed
    // over.
    if (c == U'{' && line[i + 1] == U'{') ++braces;
    if (c == U'}' && line[i + 1] == U'}' && braces > 0) --braces;
    if (braces > 0 || c != U':' || line[i + 1] != U':') continue;
    bool triple = (i > 0 && line[i - 1] == U':') || (i + 2 < line.size() && line[i + 2] == U':');
    // One ":::" outside code and cloze deletions, met before a plain "::", rules out the whole
    // line.
    if (triple) return std::nullopt;
    found = i;
    break;
  }
  if (!found) return std::nullopt;
  auto all_blank = [](std::u32string_view text) {
    return std::all_of(text.begin(), text.end(), is_blank_or_line_end);
  };
  // Only the first "::" is considered: "a::b::c" parts at index 1 and leaves "b::c" as the answer,
  // while a line that starts with "::" has no separator, even if another follows.
  if (all_blank(line.substr(0, *found)) || all_blank(line.substr(*found + 2))) return std::nullopt;
  return found;
}

bool reads_as_card(std::u32string_view line) {
  // Only whether each reader found something counts, so a lone "#" or an "A:" with nothing after
  // it reads as a card too.
  return markdown_heading(line) || question_answer_line(line) || inline_separator(line);
}

}  // namespace memora::cards
