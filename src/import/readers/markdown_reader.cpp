#include "import/readers/markdown_reader.hpp"

#include <algorithm>
#include <optional>

#include "cards/markdown_lines.hpp"
#include "import/markup/card_markup.hpp"
#include "import/source/findings.hpp"

namespace memora::import {

namespace {

std::size_t leading_spaces(const SourceText& line) {
  std::size_t n = 0;
  while (n < line.size() && line[n].code == U' ') ++n;
  return n;
}

struct Heading {
  int level = 0;
  SourceText text;
};

// A heading line's level and text (cards::markdown_heading).
std::optional<Heading> heading_of(const SourceText& line) {
  std::optional<cards::MarkdownHeading> heading = cards::markdown_heading(code_points(line));
  if (!heading) return std::nullopt;
  return Heading{heading->level,
                 SourceText(line.begin() + static_cast<std::ptrdiff_t>(heading->begin),
                            line.begin() + static_cast<std::ptrdiff_t>(heading->end))};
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

// The characters shown, each with the place of the character of line it comes from.
SourceText placed(const cards::ShownText& shown, const SourceText& line) {
  SourceText text;
  text.reserve(shown.size());
  for (const cards::ShownChar& c : shown) text.push_back({c.code, line[c.from].at});
  return text;
}

}  // namespace

SourceText markdown_inline(const SourceText& line) {
  return placed(cards::markdown_inline(code_points(line)), line);
}

namespace {

// Whether a "Q:" or "A:" line is a question, and its text after the label; nothing when line is
// none (cards::question_answer_line).
std::optional<std::pair<bool, SourceText>> question_answer_of(const SourceText& line) {
  std::optional<cards::QuestionAnswerLine> found = cards::question_answer_line(code_points(line));
  if (!found) return std::nullopt;
  return std::make_pair(found->question, placed(found->text, line));
}

std::optional<std::size_t> inline_separator(const SourceText& line) {
  return cards::inline_separator(code_points(line));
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

// What of a file becomes no card, named for the summary with its lines: headings whose text is
// not taken, and blocks of text.
class LeftOut {
 public:
  void heading(const SourceText& text) {
    if (!text.empty())
      items_.push_back("heading \"" + to_utf8(text) + "\" (line " +
                       std::to_string(text.front().at.line) + ")");
  }
  void text(const std::vector<SourceText>& block) {
    int first = 0;
    int last = 0;
    for (const SourceText& line : block) {
      if (is_blank_text(line)) continue;
      if (first == 0) first = line.front().at.line;
      last = line.front().at.line;
    }
    if (first == 0) return;
    items_.push_back(first == last ? "text (line " + std::to_string(first) + ")"
                                   : "text (lines " + std::to_string(first) + "-" +
                                         std::to_string(last) + ")");
  }
  // "left out, as no card: heading "See Also" (line 5), text (lines 6-7)".
  void note(Deck& deck) const {
    constexpr std::size_t kNamed = 10;
    if (items_.empty()) return;
    std::string note = "left out, as no card: ";
    for (std::size_t i = 0; i < items_.size() && i < kNamed; ++i) {
      if (i > 0) note += ", ";
      note += items_[i];
    }
    if (items_.size() > kNamed) note += " and " + std::to_string(items_.size() - kNamed) + " more";
    deck.notes.push_back(note);
  }

 private:
  std::vector<std::string> items_;
};

// The card of a block of lines between "---" lines: its first paragraph is its question (its
// first line, when it has one paragraph only), the rest its answer.
Card block_card(std::vector<SourceText> block) {
  trim_blank_lines(block);
  std::size_t split = 0;
  while (split < block.size() && !is_blank_text(block[split])) ++split;
  if (split == block.size()) split = std::min<std::size_t>(1, block.size());
  Card card{
      std::vector<SourceText>(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(split)),
      std::vector<SourceText>(block.begin() + static_cast<std::ptrdiff_t>(split), block.end())};
  trim_blank_lines(card.answer);
  return card;
}

// Cards of the styles that mark each card: "Q:" and "A:" lines, "question::answer" lines, a
// paragraph, a line of "?" and the answer up to the next blank line; tables; and, of the text
// that belongs to no such card, a block between two "---" lines that holds a question and an
// answer. Headings and "---" lines part the cards; other text that belongs to no card goes
// before the first one into the preamble and is left out after it. Headings and such text are
// named in left_out.
void read_marked_cards(const std::vector<MarkdownLine>& lines, const DelimitedChoices& choices,
                       FuriganaStyle furigana, Deck& deck, LeftOut& left_out) {
  enum class Part { none, question, answer, answer_to_blank };
  Part part = Part::none;
  std::vector<SourceText> loose;  // the paragraph a "?" line may make a question of
  bool after_rule = false;        // no card since the last "---" line: loose text is a block
  std::vector<SourceText> block;  // the paragraphs before loose since then
  auto drop = [&](std::vector<SourceText>& text) {
    left_out.text(text);
    if (deck.cards.empty()) deck.preamble.insert(deck.preamble.end(), text.begin(), text.end());
    text.clear();
  };
  auto drop_loose = [&] {
    if (after_rule) {
      block.insert(block.end(), loose.begin(), loose.end());
      block.emplace_back();
      loose.clear();
    } else {
      drop(loose);
    }
  };
  // Ends the text since the last "---" line: at another one, a block card when it holds a
  // question and an answer.
  auto end_block = [&](bool at_rule) {
    block.insert(block.end(), loose.begin(), loose.end());
    loose.clear();
    if (at_rule && after_rule) {
      Card card = block_card(block);
      if (!card.answer.empty()) {
        deck.cards.push_back(std::move(card));
        block.clear();
      }
    }
    drop(block);
    after_rule = false;
  };
  auto close = [&] {
    part = Part::none;
    end_block(false);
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
      if (is_rule(line.text)) {
        part = Part::none;
        end_block(true);
        after_rule = true;
        continue;
      }
      if (line.heading) {
        close();
        left_out.heading(markdown_inline(line.heading->text));
        continue;
      }
      auto qa = question_answer_of(line.text);
      if (qa && qa->first) {
        close();
        deck.cards.push_back(Card{{qa->second}, {}});
        part = Part::question;
        continue;
      }
      // An "A:" line ends a question; one after an answer goes on with it, one without a
      // question is text of no card.
      if (qa && (part == Part::question || part == Part::answer)) {
        deck.cards.back().answer.push_back(qa->second);
        part = Part::answer;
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
        drop(block);
        after_rule = false;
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
          drop_loose();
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
    if (!block.empty()) deck.cards.push_back(block_card(std::move(block)));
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

// The heading level of the questions, and the heading that titles the file: the level of the top
// headings, unless a single top heading stands first and deeper ones follow, which then titles
// the file, the next level down holding the questions.
struct HeadingPlan {
  int question_level = 0;
  std::optional<std::size_t> title_line;
  std::size_t questions = 0;  // headings at the question level
};

HeadingPlan plan_headings(const std::vector<MarkdownLine>& lines,
                          const std::vector<std::size_t>& headings) {
  HeadingPlan plan;
  if (headings.empty()) return plan;
  auto level = [&](std::size_t i) { return lines[i].heading->level; };
  int top =
      level(*std::min_element(headings.begin(), headings.end(),
                              [&](std::size_t a, std::size_t b) { return level(a) < level(b); }));
  long tops = std::count_if(headings.begin(), headings.end(),
                            [&](std::size_t i) { return level(i) == top; });
  plan.question_level = top;
  if (tops == 1 && level(headings.front()) == top && headings.size() > 1) {
    plan.title_line = headings.front();
    plan.question_level = level(headings[1]);
    for (std::size_t k = 1; k < headings.size(); ++k)
      plan.question_level = std::min(plan.question_level, level(headings[k]));
  }
  plan.questions =
      static_cast<std::size_t>(std::count_if(headings.begin(), headings.end(), [&](std::size_t i) {
        return i != plan.title_line && level(i) == plan.question_level;
      }));
  return plan;
}

// One card per heading at the question level; the text before the first is the preamble, named
// in left_out.
void read_heading_cards(const std::vector<MarkdownLine>& lines, const HeadingPlan& plan, Deck& deck,
                        LeftOut& left_out) {
  if (plan.title_line) deck.title = markdown_inline(lines[*plan.title_line].heading->text);
  Card* card = nullptr;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const MarkdownLine& line = lines[i];
    if (i == plan.title_line) continue;
    if (line.heading && line.heading->level == plan.question_level) {
      if (!card) left_out.text(deck.preamble);
      deck.cards.push_back(Card{{markdown_inline(line.heading->text)}, {}});
      card = &deck.cards.back();
      card->heading = true;
      continue;
    }
    if (line.fence || (!line.code && is_rule(line.text))) continue;
    (card ? card->answer : deck.preamble).push_back(shown_line(line));
  }
}

// Whether the headings only name groups of table rows: from the first heading on, the file
// holds headings, tables, blank lines and "---" rules only; or the text under every question
// heading (up to the next one) holds a table, and the tables' lines outnumber the other lines of
// text there, which then belong to no card. Text before the first heading is the preamble.
bool headings_group_tables(const std::vector<MarkdownLine>& lines,
                           const std::vector<std::size_t>& headings, const HeadingPlan& plan) {
  if (headings.empty()) return false;
  std::size_t table_lines = 0;
  std::size_t other_lines = 0;
  bool every_section = plan.questions > 0;
  std::optional<bool> section_table;  // whether the question heading read last has a table
  for (std::size_t i = headings.front(); i < lines.size(); ++i) {
    const MarkdownLine& line = lines[i];
    if (line.heading) {
      if (i != plan.title_line && line.heading->level == plan.question_level) {
        every_section = every_section && section_table.value_or(true);
        section_table = false;
      }
      continue;
    }
    if (std::optional<Table> table = table_at(lines, i)) {
      if (section_table.has_value()) section_table = true;
      table_lines += table->end - table->begin;
      i = table->end - 1;
    } else if (line.code || line.fence || !(is_blank_text(line.text) || is_rule(line.text))) {
      ++other_lines;
    }
  }
  every_section = every_section && section_table.value_or(true);
  return other_lines == 0 || (every_section && table_lines > other_lines);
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
  // The style that explains the file wins. Headings that only name groups of table rows (also
  // with "---" rules between the groups) make a file of tables. Headings part cards marked line
  // by line when there are no more question headings than such cards: a stray "a::b" or "Q:" in
  // the answer of a file of heading cards leaves it one, and a title heading is no question.
  HeadingPlan heading_plan = plan_headings(lines, headings);
  bool marked_style = marked > 0 && marked >= heading_plan.questions;
  bool table_style =
      tables && (headings.empty() || headings_group_tables(lines, headings, heading_plan));
  Deck deck;
  LeftOut left_out;
  if (marked_style || table_style) {
    read_marked_cards(lines, choices, furigana, deck, left_out);
  } else if (!headings.empty()) {
    read_heading_cards(lines, heading_plan, deck, left_out);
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
  left_out.note(deck);
  return deck;
}

bool is_markdown_heading(const SourceText& line) {
  return heading_of(line).has_value();
}

bool reads_as_card(const SourceText& line) {
  return cards::reads_as_card(code_points(line));
}

bool is_question_answer_line(const SourceText& line) {
  return question_answer_of(line).has_value();
}

}  // namespace memora::import
