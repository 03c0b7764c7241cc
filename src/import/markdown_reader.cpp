#include "import/markdown_reader.hpp"

#include <algorithm>
#include <map>
#include <optional>

#include "import/card_markup.hpp"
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
  std::map<std::size_t, SourceText> inserted;  // text that stands before a character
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
        if (c == U'!' && link->first == open + 1) {
          // A picture without words: its file's name stands in its place, so that a question
          // that is only a picture is not empty.
          std::size_t name = link->second;
          while (name > link->first + 2 && line[name - 1].code != U'/') --name;
          SourceText shown;
          for (char32_t mark : std::u32string_view(U"[画像 ")) shown.push_back({mark, line[i].at});
          shown.insert(shown.end(), line.begin() + static_cast<std::ptrdiff_t>(name),
                       line.begin() + static_cast<std::ptrdiff_t>(link->second));
          shown.push_back({U']', line[link->second].at});
          inserted.emplace(i, std::move(shown));
        }
      }
    }
  }
  SourceText without_code;
  std::vector<bool> kept_literal;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (auto text = inserted.find(i); text != inserted.end()) {
      without_code.insert(without_code.end(), text->second.begin(), text->second.end());
      kept_literal.insert(kept_literal.end(), text->second.size(), true);
    }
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

namespace {

// The text of a "Q:" or "A:" line after its label; nothing when line is none. Labels: Q,
// Question, A, Answer, any case, then ":" or "：", with strong marks around the label allowed.
std::optional<std::pair<bool, SourceText>> question_answer_of(const SourceText& line) {
  SourceText shown = trimmed(markdown_inline(line));
  std::size_t colon = 0;
  while (colon < shown.size() && colon < 9 && shown[colon].code != U':' &&
         shown[colon].code != U'：')
    ++colon;
  if (colon == shown.size() || colon >= 9) return std::nullopt;
  std::u32string label;
  for (std::size_t i = 0; i < colon; ++i) label += ascii_lower(shown[i].code);
  bool question = label == U"q" || label == U"question";
  if (!question && label != U"a" && label != U"answer") return std::nullopt;
  return std::make_pair(
      question,
      trimmed(SourceText(shown.begin() + static_cast<std::ptrdiff_t>(colon) + 1, shown.end())));
}

// Where "::" parts a question from its answer on one line: outside code spans and cloze
// deletions, not part of ":::", with text on both sides.
std::optional<std::size_t> inline_separator(const SourceText& line) {
  bool code = false;
  int braces = 0;
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    char32_t c = line[i].code;
    if (c == U'`') code = !code;
    if (code) continue;
    if (c == U'{' && line[i + 1].code == U'{') ++braces;
    if (c == U'}' && line[i + 1].code == U'}' && braces > 0) --braces;
    if (braces > 0 || c != U':' || line[i + 1].code != U':') continue;
    bool triple =
        (i > 0 && line[i - 1].code == U':') || (i + 2 < line.size() && line[i + 2].code == U':');
    if (triple) return std::nullopt;
    found = i;
    break;
  }
  if (!found) return std::nullopt;
  SourceText left(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(*found));
  SourceText right(line.begin() + static_cast<std::ptrdiff_t>(*found) + 2, line.end());
  if (is_blank_text(left) || is_blank_text(right)) return std::nullopt;
  return found;
}

bool is_rule(const SourceText& line) {
  return equals_ascii(trimmed(line), "---");
}

bool is_question_mark_line(const SourceText& line) {
  return equals_ascii(trimmed(line), "?");
}

// The cells of a table row "| a | b |", their inline marks undone; "\|" is a pipe in a cell.
std::vector<SourceText> table_cells(const SourceText& line) {
  SourceText row = trimmed(line);
  std::vector<SourceText> cells(1);
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (row[i].code == U'\\' && i + 1 < row.size() && row[i + 1].code == U'|') {
      cells.back().push_back(row[++i]);
    } else if (row[i].code == U'|') {
      cells.emplace_back();
    } else {
      cells.back().push_back(row[i]);
    }
  }
  if (!row.empty() && row.front().code == U'|') cells.erase(cells.begin());
  if (!row.empty() && row.back().code == U'|' && !cells.empty()) cells.pop_back();
  for (SourceText& cell : cells) cell = markdown_inline(trimmed(cell));
  return cells;
}

bool is_table_delimiter(const SourceText& line) {
  SourceText row = trimmed(line);
  if (row.empty()) return false;
  bool dash = false;
  bool pipe = false;
  for (const SourceChar& c : row) {
    if (c.code == U'-') dash = true;
    if (c.code == U'|') pipe = true;
    if (c.code != U'-' && c.code != U':' && c.code != U'|' && !is_blank(c.code)) return false;
  }
  return dash && pipe;
}

bool is_table_line(const SourceText& line) {
  SourceText row = trimmed(line);
  return !row.empty() &&
         std::any_of(row.begin(), row.end(), [](const SourceChar& c) { return c.code == U'|'; });
}

// A table: its header line at begin, its delimiter row after it, rows up to end.
struct Table {
  std::size_t begin = 0;
  std::size_t end = 0;
};

std::optional<Table> table_at(const std::vector<MarkdownLine>& lines, std::size_t i) {
  if (lines[i].code || lines[i].fence || lines[i].heading || i + 1 >= lines.size()) {
    return std::nullopt;
  }
  if (!is_table_line(lines[i].text) || !is_table_delimiter(lines[i + 1].text) ||
      table_cells(lines[i].text).size() < 2)
    return std::nullopt;
  std::size_t end = i + 2;
  while (end < lines.size() && !lines[end].code && !lines[end].fence && !lines[end].heading &&
         is_table_line(lines[end].text))
    ++end;
  return Table{i, end};
}

void add_table_cards(const std::vector<MarkdownLine>& lines, const Table& table,
                     const DelimitedChoices& choices, FuriganaStyle furigana, Deck& deck) {
  std::vector<Record> records;
  for (std::size_t i = table.begin; i < table.end; ++i) {
    if (i == table.begin + 1) continue;
    SourceText row = trimmed(lines[i].text);
    records.push_back({table_cells(lines[i].text), row.empty() ? SourcePosition{} : row[0].at});
  }
  RowSetup setup;
  setup.choices = choices;
  setup.choices.header_row = true;
  setup.choices.html = false;
  setup.furigana = furigana;
  setup.separator_name = "\"|\"";
  Deck rows = deck_from_rows(std::move(records), setup);
  deck.cards.insert(deck.cards.end(), rows.cards.begin(), rows.cards.end());
  for (const std::string& note : rows.notes) {
    if (std::find(deck.notes.begin(), deck.notes.end(), "table: " + note) == deck.notes.end())
      deck.notes.push_back("table: " + note);
  }
  for (const auto& [note, reversed] : rows.reversed_notes) {
    deck.reversed_notes.emplace("table: " + note, "table: " + reversed);
  }
}

SourceText shown_line(const MarkdownLine& line) {
  if (line.code) return line.text;
  if (line.heading) return markdown_inline(line.heading->text);
  return markdown_inline(line.text);
}

// Cards of the styles that mark each card: "Q:" and "A:" lines, "question::answer" lines, a
// paragraph, a line of "?" and the answer up to the next blank line; tables. Headings and
// "---" lines part the cards; text that belongs to no card goes before the first one into the
// preamble and is left out after it.
void read_marked_cards(const std::vector<MarkdownLine>& lines, const DelimitedChoices& choices,
                       FuriganaStyle furigana, Deck& deck) {
  enum class Part { none, question, answer, answer_to_blank };
  Part part = Part::none;
  std::vector<SourceText> loose;  // the paragraph a "?" line may make a question of
  auto close = [&] {
    part = Part::none;
    if (deck.cards.empty()) deck.preamble.insert(deck.preamble.end(), loose.begin(), loose.end());
    loose.clear();
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const MarkdownLine& line = lines[i];
    if (line.fence) continue;
    if (!line.code) {
      if (std::optional<Table> table = table_at(lines, i)) {
        close();
        add_table_cards(lines, *table, choices, furigana, deck);
        i = table->end - 1;
        continue;
      }
      if (line.heading || is_rule(line.text)) {
        close();
        continue;
      }
      if (auto qa = question_answer_of(line.text)) {
        if (qa->first) {
          close();
          deck.cards.push_back(Card{{qa->second}, {}});
          part = Part::question;
        } else if (part == Part::question) {
          deck.cards.back().answer.push_back(qa->second);
          part = Part::answer;
        }
        continue;
      }
      if (auto separator = inline_separator(line.text)) {
        close();
        auto at = line.text.begin() + static_cast<std::ptrdiff_t>(*separator);
        deck.cards.push_back(Card{{markdown_inline(trimmed(SourceText(line.text.begin(), at)))},
                                  {markdown_inline(trimmed(SourceText(at + 2, line.text.end())))}});
        continue;
      }
      if (is_question_mark_line(line.text) && part == Part::none && !loose.empty()) {
        trim_blank_lines(loose);
        deck.cards.push_back(Card{loose, {}});
        loose.clear();
        part = Part::answer_to_blank;
        continue;
      }
    }
    bool blank = !line.code && is_blank_text(line.text);
    switch (part) {
      case Part::question:
        deck.cards.back().question.push_back(shown_line(line));
        break;
      case Part::answer:
        deck.cards.back().answer.push_back(shown_line(line));
        break;
      case Part::answer_to_blank:
        if (blank) {
          part = Part::none;
        } else {
          deck.cards.back().answer.push_back(shown_line(line));
        }
        break;
      case Part::none:
        if (blank) {
          if (deck.cards.empty())
            deck.preamble.insert(deck.preamble.end(), loose.begin(), loose.end());
          loose.clear();
        } else {
          loose.push_back(shown_line(line));
        }
        break;
    }
  }
  close();
}

// Cards of blocks between "---" lines: a block's first paragraph is its question (its first
// line, when it has one paragraph only) and the rest its answer.
void read_blocks(const std::vector<MarkdownLine>& lines, Deck& deck) {
  std::vector<std::vector<SourceText>> blocks(1);
  for (const MarkdownLine& line : lines) {
    if (line.fence) continue;
    if (!line.code && is_rule(line.text)) {
      blocks.emplace_back();
    } else {
      blocks.back().push_back(shown_line(line));
    }
  }
  for (std::vector<SourceText>& block : blocks) {
    trim_blank_lines(block);
    if (block.empty()) continue;
    std::size_t split = 0;
    while (split < block.size() && !is_blank_text(block[split])) ++split;
    if (split == block.size()) split = 1;
    Card card{
        std::vector<SourceText>(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(split)),
        std::vector<SourceText>(block.begin() + static_cast<std::ptrdiff_t>(split), block.end())};
    trim_blank_lines(card.answer);
    deck.cards.push_back(std::move(card));
  }
}

// The line after a front matter block: "---" on the first line up to the next "---" or "...",
// or "+++" up to the next "+++"; 0 when the file has none.
std::size_t after_front_matter(const std::vector<SourceText>& lines) {
  if (lines.empty()) return 0;
  SourceText first = trimmed(lines[0]);
  bool yaml = equals_ascii(first, "---");
  if (!yaml && !equals_ascii(first, "+++")) return 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    SourceText line = trimmed(lines[i]);
    if (yaml ? equals_ascii(line, "---") || equals_ascii(line, "...") : equals_ascii(line, "+++"))
      return i + 1;
  }
  return 0;
}

void read_heading_cards(const std::vector<MarkdownLine>& lines,
                        const std::vector<std::size_t>& headings, Deck& deck) {
  auto level = [&](std::size_t i) { return lines[i].heading->level; };
  int top =
      level(*std::min_element(headings.begin(), headings.end(),
                              [&](std::size_t a, std::size_t b) { return level(a) < level(b); }));
  long tops = std::count_if(headings.begin(), headings.end(),
                            [&](std::size_t i) { return level(i) == top; });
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
      card->heading = true;
      continue;
    }
    if (line.fence || (!line.code && is_rule(line.text))) continue;
    (card ? card->answer : deck.preamble).push_back(shown_line(line));
  }
}

}  // namespace

Deck read_markdown(const SourceText& text, const DelimitedChoices& choices,
                   FuriganaStyle furigana) {
  std::vector<SourceText> source_lines = split_lines(without_html_comments(text));
  std::vector<MarkdownLine> lines = classify(source_lines, after_front_matter(source_lines));
  std::vector<std::size_t> headings;
  std::size_t marked = 0;  // lines that begin a card of a style marked line by line
  bool tables = false;
  bool rules = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const MarkdownLine& line = lines[i];
    if (line.heading) headings.push_back(i);
    if (line.code || line.fence || line.heading) continue;
    auto qa = question_answer_of(line.text);
    if ((qa && qa->first) || inline_separator(line.text) || is_question_mark_line(line.text)) {
      ++marked;
    }
    tables = tables || table_at(lines, i).has_value();
    rules = rules || is_rule(line.text);
  }
  // A file of headings and tables only is a file of tables: the headings name groups of rows.
  bool only_tables = tables;
  for (std::size_t i = 0; only_tables && i < lines.size(); ++i) {
    if (std::optional<Table> table = table_at(lines, i)) {
      i = table->end - 1;
    } else if (!lines[i].heading && !is_blank_text(lines[i].text)) {
      only_tables = false;
    }
  }
  // Headings part cards marked line by line when there are no more of them than cards: a
  // stray "a::b" or "Q:" in the answer of a file of heading cards leaves it one.
  bool marked_style = marked > 0 && marked >= headings.size();
  Deck deck;
  if (marked_style || (tables && (headings.empty() || only_tables))) {
    read_marked_cards(lines, choices, furigana, deck);
  } else if (!headings.empty()) {
    read_heading_cards(lines, headings, deck);
  } else if (rules) {
    read_blocks(lines, deck);
  }
  if (deck.cards.empty()) {
    throw FileRefused({0, 0},
                      "no card in any style this reader knows: a heading (\"## ...\") with its "
                      "answer under it, \"Q:\" and \"A:\" lines, \"question::answer\" lines, a "
                      "question and its answer around a line of \"?\", blocks between \"---\" "
                      "lines, or a table of two or more columns");
  }
  for (Card& each : deck.cards) {
    trim_blank_lines(each.question);
    trim_blank_lines(each.answer);
  }
  trim_blank_lines(deck.preamble);
  return deck;
}

bool is_markdown_heading(const SourceText& line) {
  return heading_of(line).has_value();
}

bool is_question_answer_line(const SourceText& line) {
  return question_answer_of(line).has_value();
}

}  // namespace memora::import
