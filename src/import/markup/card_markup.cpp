#include "import/markup/card_markup.hpp"

#include <algorithm>
#include <set>

namespace memora::import {

namespace {

bool is_kanji(char32_t c) {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x2FFFF) || c == U'々' ||
         c == U'〆' || c == U'ヶ';
}

bool is_kana(char32_t c) {
  return (c >= 0x3041 && c <= 0x309F) || (c >= 0x30A0 && c <= 0x30FF) ||
         (c >= 0xFF66 && c <= 0xFF9F);
}

bool starts_with(const SourceText& text, std::size_t i, std::u32string_view prefix) {
  if (i > text.size() || text.size() - i < prefix.size()) return false;
  for (std::size_t k = 0; k < prefix.size(); ++k) {
    if (text[i + k].code != prefix[k]) return false;
  }
  return true;
}

void append(SourceText& out, std::u32string_view codes, SourcePosition at) {
  for (char32_t c : codes) out.push_back({c, at});
}

SourceText slice(const SourceText& text, std::size_t begin, std::size_t end) {
  return SourceText(text.begin() + static_cast<std::ptrdiff_t>(begin),
                    text.begin() + static_cast<std::ptrdiff_t>(end));
}

// The line without its "[sound:NAME]" references; shown, when given, gets "[音声 NAME]" for
// each, to stand in a question that nothing else would fill.
SourceText without_sound(const SourceText& line, SourceText* shown = nullptr) {
  SourceText out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (starts_with(line, i, U"[sound:")) {
      std::size_t end = i;
      while (end < line.size() && line[end].code != U']') ++end;
      if (end < line.size()) {
        if (shown) {
          if (!shown->empty()) shown->push_back({U' ', line[i].at});
          append(*shown, U"[音声 ", line[i].at);
          shown->insert(shown->end(), line.begin() + static_cast<std::ptrdiff_t>(i) + 7,
                        line.begin() + static_cast<std::ptrdiff_t>(end) + 1);
        }
        i = end;
        continue;
      }
    }
    out.push_back(line[i]);
  }
  return out;
}

// A cloze deletion "{{cN::text}}" or "{{cN::text::hint}}" that begins at text[i].
struct Cloze {
  int number = 0;
  std::size_t content = 0;  // the first character of the text
  std::size_t hint = 0;     // the end of the text: the "::" before the hint, or end
  std::size_t end = 0;      // the first "}" of the closing "}}"
  bool has_hint = false;
};

std::optional<Cloze> cloze_at(const SourceText& text, std::size_t i) {
  if (!starts_with(text, i, U"{{c")) return std::nullopt;
  std::size_t j = i + 3;
  int number = 0;
  while (j < text.size() && text[j].code >= U'0' && text[j].code <= U'9' && number < 1000) {
    number = number * 10 + static_cast<int>(text[j].code - U'0');
    ++j;
  }
  if (j == i + 3 || number == 0 || !starts_with(text, j, U"::")) return std::nullopt;
  std::size_t content = j + 2;
  int depth = 0;
  std::optional<std::size_t> hint;  // where the "::" before the hint stands
  for (std::size_t k = content; k < text.size(); ++k) {
    if (starts_with(text, k, U"{{")) {
      ++depth;
      ++k;
    } else if (starts_with(text, k, U"}}")) {
      if (depth == 0) return Cloze{number, content, hint.value_or(k), k, hint.has_value()};
      --depth;
      ++k;
    } else if (depth == 0 && starts_with(text, k, U"::")) {
      hint = k;
      ++k;
    }
  }
  return std::nullopt;
}

void cloze_numbers(const SourceText& text, std::set<int>& numbers) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (std::optional<Cloze> cloze = cloze_at(text, i)) numbers.insert(cloze->number);
  }
}

// The text with the deletions of number shown as a question asks (hidden) or as the answer
// shows them (marked); every other deletion as its plain text.
void render_cloze(const SourceText& text, int number, bool question, SourceText& out) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::optional<Cloze> cloze = cloze_at(text, i);
    if (!cloze) {
      out.push_back(text[i++]);
      continue;
    }
    SourcePosition at = text[i].at;
    SourceText body = slice(text, cloze->content, cloze->hint);
    if (cloze->number == number && question) {
      out.push_back({U'[', at});
      if (cloze->has_hint) {
        SourceText hint = trimmed(slice(text, cloze->hint + 2, cloze->end));
        out.insert(out.end(), hint.begin(), hint.end());
      } else {
        append(out, U"...", at);
      }
      out.push_back({U']', at});
    } else if (cloze->number == number) {
      out.push_back({U'【', at});
      render_cloze(body, number, question, out);
      out.push_back({U'】', at});
    } else {
      render_cloze(body, number, question, out);
    }
    i = cloze->end + 2;
  }
}

std::vector<SourceText> rendered_lines(const SourceText& text, int number, bool question) {
  SourceText out;
  render_cloze(text, number, question, out);
  return split_lines(out);
}

// The line without the markers of formulas ("[latex]...[/latex]", "[$]...[/$]",
// "[$$]...[/$$]"): the viewer cannot typeset them, and their source is what a learner can read.
SourceText without_formula_markers(const SourceText& line) {
  static constexpr std::u32string_view kMarkers[] = {U"[latex]", U"[/latex]", U"[$$]",
                                                     U"[/$$]",   U"[$]",      U"[/$]"};
  SourceText out;
  for (std::size_t i = 0; i < line.size();) {
    bool marker = false;
    if (line[i].code == U'[') {
      for (std::u32string_view name : kMarkers) {
        if (line.size() - i < name.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < name.size() && same; ++k) {
          same = ascii_lower(line[i + k].code) == name[k];
        }
        if (!same) continue;
        i += name.size();
        marker = true;
        break;
      }
    }
    if (!marker) out.push_back(line[i++]);
  }
  return out;
}

}  // namespace

std::optional<FuriganaStyle> furigana_style_named(std::string_view name) {
  if (name == "reading") return FuriganaStyle::reading;
  if (name == "drop") return FuriganaStyle::drop;
  if (name == "keep") return FuriganaStyle::keep;
  return std::nullopt;
}

SourceText without_html_comments(const SourceText& text) {
  SourceText out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (starts_with(text, i, U"<!--")) {
      std::size_t end = i + 4;
      while (end < text.size() && !starts_with(text, end, U"-->")) ++end;
      if (end < text.size()) {
        i = end + 3;
        continue;
      }
    }
    out.push_back(text[i++]);
  }
  return out;
}

SourceText bracket_furigana(const SourceText& line, FuriganaStyle style) {
  if (style == FuriganaStyle::keep) return line;
  SourceText out;
  std::size_t i = 0;
  while (i < line.size()) {
    std::size_t close = i + 1;
    bool reading = line[i].code == U'[' && !out.empty() && is_kanji(out.back().code);
    while (reading && close < line.size() && is_kana(line[close].code)) ++close;
    reading = reading && close > i + 1 && close < line.size() && line[close].code == U']';
    if (!reading) {
      out.push_back(line[i++]);
      continue;
    }
    // The blank before the word whose kanji the reading belongs to.
    std::size_t word = out.size();
    while (word > 0 && !is_blank(out[word - 1].code) && out[word - 1].code >= 0x80) --word;
    if (word >= 2 && out[word - 1].code == U' ' && out[word - 2].code >= 0x80) {
      out.erase(out.begin() + static_cast<std::ptrdiff_t>(word) - 1);
    }
    if (style == FuriganaStyle::reading) {
      out.push_back({U'(', line[i].at});
      out.insert(out.end(), line.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                 line.begin() + static_cast<std::ptrdiff_t>(close));
      out.push_back({U')', line[close].at});
    }
    i = close + 1;
  }
  return out;
}

namespace {

// The first "{" of a question: a cloze deletion begins with "{{", so a question without one holds
// none and is not searched further.
const SourceChar* first_brace(const std::vector<SourceText>& question) {
  for (const SourceText& line : question) {
    auto found =
        std::find_if(line.begin(), line.end(), [](const SourceChar& c) { return c.code == U'{'; });
    if (found != line.end()) return &*found;
  }
  return nullptr;
}

}  // namespace

bool holds_cloze(const std::vector<SourceText>& question) {
  if (!first_brace(question)) return false;
  std::set<int> numbers;
  cloze_numbers(join_lines(question), numbers);
  return !numbers.empty();
}

Card cloze_card(const Card& card, int number) {
  SourceText question = join_lines(card.question);
  Card made{rendered_lines(question, number, true), rendered_lines(question, number, false)};
  made.answer.insert(made.answer.end(), card.answer.begin(), card.answer.end());
  return made;
}

std::set<int> cloze_numbers(const SourceText& text) {
  std::set<int> numbers;
  cloze_numbers(text, numbers);
  return numbers;
}

SourceText cloze_side(const SourceText& text, int number, bool question) {
  SourceText out;
  render_cloze(text, number, question, out);
  return out;
}

std::vector<SourceText> marked_up(std::vector<SourceText> lines, FuriganaStyle style,
                                  bool question) {
  bool plain = std::none_of(lines.begin(), lines.end(), [](const SourceText& line) {
    return std::any_of(line.begin(), line.end(),
                       [](const SourceChar& c) { return begins_line_markup(c.code); });
  });
  if (plain) return lines;
  std::vector<SourceText> result = split_lines(without_html_comments(join_lines(lines)));
  SourceText sounds;
  for (SourceText& line : result) {
    line = bracket_furigana(
        without_sound(without_formula_markers(line), question ? &sounds : nullptr), style);
    while (!line.empty() && is_blank(line.back().code)) line.pop_back();
  }
  trim_blank_lines(result);
  if (result.empty() && !sounds.empty()) result.push_back(sounds);
  return result;
}

void apply_line_markup(Card& card, FuriganaStyle style) {
  card.question = marked_up(std::move(card.question), style, true);
  card.answer = marked_up(std::move(card.answer), style, false);
}

void apply_card_markup(Deck& deck, FuriganaStyle style) {
  for (Card& card : deck.cards) {
    apply_line_markup(card, style);
    const SourceChar* brace = first_brace(card.question);
    if (!brace) continue;
    std::set<int> numbers;
    cloze_numbers(join_lines(card.question), numbers);
    if (numbers.size() > kMostClozeNumbers) {
      deck.warnings.push_back({brace->at, "this card holds " + std::to_string(numbers.size()) +
                                              " cloze numbers; the first " +
                                              std::to_string(kMostClozeNumbers) +
                                              " make cards, and the deletions of the others "
                                              "stand as their text"});
    }
    auto end = numbers.begin();
    std::advance(end, std::min(numbers.size(), kMostClozeNumbers));
    card.cloze_numbers.assign(numbers.begin(), end);
  }
}

}  // namespace memora::import
