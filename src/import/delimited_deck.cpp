/*
 * Turns the text of a delimited file into a Deck, one card per row that holds card text. Export
 * headers are read first, since they may settle the separator, the columns that are not card text
 * and whether fields are HTML; what they leave open is judged from the rows. A leading row of
 * column names is dropped before the HTML check. Each remaining row then gives its first card-text
 * column as the question and the rest as the answer, while the pictures met on the way are
 * gathered into one warning.
 */
#include "import/delimited_deck.hpp"

#include <algorithm>
#include <array>

#include "import/delimited_reader.hpp"
#include "import/export_headers.hpp"
#include "import/findings.hpp"
#include "import/html_text.hpp"

namespace memora::import {

namespace {

// Column names that mark a first row as a header row, compared ignoring ASCII case.
constexpr std::array<std::u32string_view, 24> kColumnNames = {
    U"question", U"answer",   U"front", U"back",    U"term",    U"definition",
    U"prompt",   U"response", U"word",  U"meaning", U"english", U"japanese",
    U"問題",     U"答え",     U"解答",  U"質問",    U"問",      U"答",
    U"表",       U"裏",       U"単語",  U"意味",    U"英語",    U"日本語"};

std::u32string lower_codes(const SourceText& text) {
  std::u32string result;
  for (const SourceChar& c : trimmed(text)) {
    result += ascii_lower(c.code);
  }
  return result;
}

// Surrounding blanks and ASCII case do not count: " Front " matches as "front", while "front side"
// matches nothing.
bool is_column_name(const SourceText& field) {
  std::u32string name = lower_codes(field);
  return std::find(kColumnNames.begin(), kColumnNames.end(), name) != kColumnNames.end();
}

std::string separator_name(char32_t separator) {
  switch (separator) {
    case U'\t':
      return "tabs";
    case U',':
      return "commas";
    case U';':
      return "semicolons";
    case U' ':
      return "blanks";
    default:
      return "\"" + to_utf8(separator) + "\"";
  }
}

// The separator the first line holds outside quotes, in the order of preference.
char32_t sniff_separator(const SourceText& text, std::u32string_view preferred) {
  std::u32string first_line;
  bool quoted = false;
  for (const SourceChar& c : text) {
    // A doubled quote flips the state twice and so leaves it as it was. In "a,b";c the comma is
    // inside quotes, and only the semicolon can be found.
    if (c.code == U'"') quoted = !quoted;
    if (c.code == U'\n' && !quoted) {
      // Empty lines ahead of the first text are passed over, so that they do not decide the
      // separator.
      if (!first_line.empty()) break;
      continue;
    }
    if (!quoted) first_line += c.code;
  }
  for (char32_t candidate : preferred) {
    if (first_line.find(candidate) != std::u32string::npos) return candidate;
  }
  return preferred.front();
}

// The text after the first n lines.
SourceText after_lines(const SourceText& text, std::size_t n) {
  // Counts line ends: with n = 2, "a\nb\nc" leaves "c", and a text with fewer than n line ends
  // leaves nothing.
  std::size_t i = 0;
  for (; i < text.size() && n > 0; ++i) {
    if (text[i].code == U'\n') --n;
  }
  return SourceText(text.begin() + static_cast<std::ptrdiff_t>(i), text.end());
}

std::vector<SourceText> field_lines(const SourceText& field, bool html, FuriganaStyle furigana,
                                    std::vector<SourcePosition>& pictures) {
  std::vector<SourceText> lines =
      split_lines(html ? html_to_text(field, furigana, &pictures) : trimmed(field));
  for (SourceText& line : lines) {
    while (!line.empty() && is_blank(line.back().code)) line.pop_back();
  }
  trim_blank_lines(lines);
  return lines;
}

}  // namespace

Deck read_delimited_deck(const SourceText& text, std::u32string_view preferred_separators,
                         const DelimitedChoices& choices, FuriganaStyle furigana) {
  ExportHeaders headers = read_export_headers(split_lines(text));
  SourceText rows_text = after_lines(text, headers.lines);
  // value_or evaluates its argument even when the headers name a separator, so
  // preferred_separators must not be empty: sniffing falls back to its front().
  char32_t separator = headers.separator.value_or(sniff_separator(rows_text, preferred_separators));
  std::vector<Record> records = read_delimited(rows_text, separator);

  std::map<std::size_t, ColumnRole> roles = headers.roles;
  if (headers.column_names) {
    std::vector<Record> names = read_delimited(*headers.column_names, separator);
    if (!names.empty()) {
      for (std::size_t k = 0; k < names[0].fields.size(); ++k) {
        // emplace keeps an entry that is already there: a role the headers gave a column wins over
        // the one its name suggests.
        if (auto role = role_of_column_name(names[0].fields[k])) roles.emplace(k, *role);
      }
    }
  }
  auto is_card_text = [&](std::size_t column) { return roles.count(column) == 0; };
  auto card_fields = [&](const Record& record) {
    std::vector<const SourceText*> fields;
    for (std::size_t k = 0; k < record.fields.size(); ++k) {
      if (is_card_text(k)) fields.push_back(&record.fields[k]);
    }
    return fields;
  };
  // Text in columns with a role does not count, and all_of is true for no fields, so a row holding
  // nothing but tags is empty too.
  auto is_empty_row = [&](const Record& record) {
    auto fields = card_fields(record);
    return std::all_of(fields.begin(), fields.end(),
                       [](const SourceText* field) { return trimmed(*field).empty(); });
  };

  std::size_t first = 0;
  while (first < records.size() && is_empty_row(records[first])) ++first;
  bool header_row = choices.header_row.value_or(false);
  // Both names are needed: "Question,Answer" is dropped, while "Question,What is it?" stays a
  // card.
  if (!choices.header_row && headers.lines == 0 && first < records.size()) {
    auto fields = card_fields(records[first]);
    header_row = fields.size() >= 2 && is_column_name(*fields[0]) && is_column_name(*fields[1]);
  }
  if (header_row && first < records.size()) ++first;

  bool html = choices.html.value_or(headers.html.value_or(false));
  if (!choices.html && !headers.html) {
    // A single field that looks like HTML, even in a column with a role, makes every card field be
    // converted as HTML.
    html = std::any_of(records.begin() + static_cast<std::ptrdiff_t>(first), records.end(),
                       [&](const Record& record) {
                         return std::any_of(record.fields.begin(), record.fields.end(),
                                            looks_like_html);
                       });
  }

  Deck deck;
  std::vector<SourcePosition> pictures;
  if (headers.deck_name && !headers.deck_name->empty()) deck.title = headers.deck_name;
  for (std::size_t r = first; r < records.size(); ++r) {
    const Record& record = records[r];
    if (is_empty_row(record)) continue;
    std::vector<const SourceText*> fields = card_fields(record);
    // Columns are counted, not their text: with commas, "word," has two fields and passes. A row
    // with no card field was skipped above as empty.
    if (fields.size() < 2) {
      throw FileRefused(record.at,
                        "this row has text in one column only; a question and its "
                        "answer take two, separated by " +
                            separator_name(separator));
    }
    Card card;
    card.question = field_lines(*fields[0], html, furigana, pictures);
    // Three card-text columns of 1, 2 and 1 lines give a question of one line and an answer of
    // three.
    for (std::size_t k = 1; k < fields.size(); ++k) {
      std::vector<SourceText> lines = field_lines(*fields[k], html, furigana, pictures);
      card.answer.insert(card.answer.end(), lines.begin(), lines.end());
    }
    deck.cards.push_back(std::move(card));
  }
  if (!pictures.empty()) {
    deck.warnings.push_back(
        {pictures.front(), std::to_string(pictures.size()) +
                               (pictures.size() == 1 ? " picture" : " pictures") +
                               " cannot be shown in MEMORA; each stands as [画像 NAME]"});
  }
  return deck;
}

}  // namespace memora::import
