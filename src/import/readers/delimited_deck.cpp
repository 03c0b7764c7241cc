#include "import/readers/delimited_deck.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <set>
#include <type_traits>

#include "import/markup/html_text.hpp"
#include "import/source/findings.hpp"

namespace memora::import {

namespace {

// Names that exports give their columns, compared ignoring ASCII case: a first row of them is a
// header row.
constexpr std::array<std::u32string_view, 65> kColumnNames = {
    U"question",    U"answer",     U"front",    U"back",
    U"term",        U"definition", U"prompt",   U"response",
    U"word",        U"meaning",    U"english",  U"japanese",
    U"expression",  U"reading",    U"kanji",    U"kana",
    U"furigana",    U"hiragana",   U"katakana", U"romaji",
    U"translation", U"example",    U"examples", U"sentence",
    U"notes",       U"note",       U"hint",     U"pronunciation",
    U"audio",       U"image",      U"level",    U"part of speech",
    U"pos",         U"tags",       U"tag",      U"deck",
    U"notetype",    U"guid",       U"id",       U"no",
    U"no.",         U"#",          U"number",   U"問題",
    U"答え",        U"解答",       U"質問",     U"問",
    U"答",          U"表",         U"裏",       U"単語",
    U"読み",        U"意味",       U"例文",     U"漢字",
    U"英語",        U"日本語",     U"かな",     U"ふりがな",
    U"訳",          U"和訳",       U"英訳",     U"備考",
    U"番号"};
// Names of a column that numbers or identifies rows.
constexpr std::array<std::u32string_view, 8> kIdNames = {
    U"id", U"no", U"no.", U"#", U"number", U"番号", U"note id", U"card id"};

// What a field read in place holds, as characters: for the few questions asked of the header row
// and the first column.
const SourceText& text_of(const SourceText& field) {
  return field;
}
SourceText text_of(const PlainLine& field) {
  return decode_plain_line(field.bytes, field.at);
}

// A blank as is_blank tells, at the start of UTF-8 bytes: its length, else 0.
std::size_t blank_length(std::string_view bytes) {
  if (!bytes.empty() && (bytes[0] == ' ' || bytes[0] == '\t')) return 1;
  return bytes.starts_with("\u3000") ? 3 : 0;
}
std::size_t blank_length_before(std::string_view bytes) {
  if (!bytes.empty() && (bytes.back() == ' ' || bytes.back() == '\t')) return 1;
  return bytes.ends_with("\u3000") ? 3 : 0;
}

bool is_blank_text(const PlainLine& field) {
  std::string_view bytes = field.bytes;
  while (std::size_t length = blank_length(bytes)) bytes.remove_prefix(length);
  return bytes.empty();
}

// A "\n" not after a backslash, searched in the bytes as they are: no byte of a longer UTF-8
// character is ASCII.
bool holds_escaped_newline(const PlainLine& field) {
  std::string_view bytes = field.bytes;
  for (std::size_t i = bytes.find('\\'); i != bytes.npos; i = bytes.find('\\', i + 1)) {
    if (i + 1 < bytes.size() && bytes[i + 1] == 'n' && (i == 0 || bytes[i - 1] != '\\'))
      return true;
  }
  return false;
}

// Whether a field may hold a tag or a character reference: both begin with "<" or "&".
bool holds_html_mark(const PlainLine& field) {
  return field.bytes.find('<') != std::string_view::npos ||
         field.bytes.find('&') != std::string_view::npos;
}

std::u32string lower_codes(const SourceText& text) {
  std::u32string result;
  for (const SourceChar& c : trimmed(text)) result += ascii_lower(c.code);
  return result;
}

template <std::size_t N, class Field>
bool is_one_of(const std::array<std::u32string_view, N>& names, const Field& field) {
  std::u32string name = lower_codes(text_of(field));
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::string quoted(const std::string& text) {
  std::string result(1, '"');
  result += text;
  result += '"';
  return result;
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
    case U'|':
      return "pipes";
    default:
      return quoted(to_utf8(separator));
  }
}

// How often each candidate stands outside quotes in each of the first rows.
char32_t sniff_separator(Utf8Reader reader, std::u32string_view preferred) {
  constexpr std::size_t kRowsLookedAt = 10;
  std::vector<std::vector<std::size_t>> counts;  // by row, by candidate
  std::vector<std::size_t> row(preferred.size(), 0);
  bool quoted = false;
  bool empty = true;
  SourceChar c;
  while (reader.next(c)) {
    if (c.code == U'"') quoted = !quoted;
    if (c.code == U'\n' && !quoted) {
      if (!empty) counts.push_back(row);
      if (counts.size() == kRowsLookedAt) break;
      row.assign(preferred.size(), 0);
      empty = true;
      continue;
    }
    if (!is_blank(c.code)) empty = false;
    if (quoted) continue;
    std::size_t k = preferred.find(c.code);
    if (k != std::u32string_view::npos) ++row[k];
  }
  if (!empty && counts.size() < kRowsLookedAt) counts.push_back(row);
  if (counts.empty()) return preferred.front();
  for (std::size_t k = 0; k < preferred.size(); ++k) {
    bool same = std::all_of(counts.begin(), counts.end(),
                            [&](const auto& r) { return r[k] > 0 && r[k] == counts.front()[k]; });
    if (same) return preferred[k];
  }
  for (std::size_t k = 0; k < preferred.size(); ++k) {
    if (counts.front()[k] > 0) return preferred[k];
  }
  return preferred.front();
}

const char* role_name(ColumnRole role) {
  switch (role) {
    case ColumnRole::tags:
      return "tags";
    case ColumnRole::deck:
      return "deck";
    case ColumnRole::notetype:
      return "note type";
    case ColumnRole::guid:
      return "guid";
  }
  return "";
}

bool holds_escaped_newline(const SourceText& field) {
  for (std::size_t i = 0; i + 1 < field.size(); ++i) {
    if (field[i].code == U'\\' && field[i + 1].code == U'n' &&
        (i == 0 || field[i - 1].code != U'\\'))
      return true;
  }
  return false;
}

SourceText with_newlines(const SourceText& field) {
  SourceText result;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i].code == U'\\' && i + 1 < field.size() && field[i + 1].code == U'n' &&
        (i == 0 || field[i - 1].code != U'\\')) {
      result.push_back({U'\n', field[i].at});
      ++i;
    } else {
      result.push_back(field[i]);
    }
  }
  return result;
}

// A value that numbers or identifies a row: an integer, or a word of ASCII letters, digits and
// "_-.:" with a digit in it ("001_0001", "N5-012").
bool is_row_id(const SourceText& field) {
  SourceText value = trimmed(field);
  if (value.empty() || value.size() > 40) return false;
  bool digit = false;
  for (const SourceChar& c : value) {
    char32_t code = c.code;
    bool letter = (code >= U'a' && code <= U'z') || (code >= U'A' && code <= U'Z');
    digit = digit || (code >= U'0' && code <= U'9');
    if (!letter && !(code >= U'0' && code <= U'9') && code != U'_' && code != U'-' &&
        code != U'.' && code != U':')
      return false;
  }
  return digit;
}

// The lines a field gives.
struct FieldReader {
  bool html = false;
  bool escaped_newlines = false;
  FuriganaStyle furigana = FuriganaStyle::reading;
  std::vector<SourcePosition> pictures;

  // The field is taken: a field that is one line already becomes that line without a copy.
  std::vector<SourceText> lines(SourceText field) {
    if (escaped_newlines) field = with_newlines(field);
    if (!html) return plain_lines(std::move(field));
    return html_lines(field);
  }
  // A field read in place, in a deck of neither HTML nor escaped line ends: one line, without
  // the blanks around it, or none.
  static std::optional<PlainLine> line(PlainLine field) {
    int skipped = 0;
    while (std::size_t length = blank_length(field.bytes)) {
      field.bytes.remove_prefix(length);
      ++skipped;
    }
    while (std::size_t length = blank_length_before(field.bytes)) field.bytes.remove_suffix(length);
    if (field.bytes.empty()) return std::nullopt;
    field.at.column += skipped;
    return field;
  }

 private:
  std::vector<SourceText> html_lines(const SourceText& text) {
    std::vector<SourceText> result =
        split_lines(html ? html_to_text(text, furigana, &pictures) : trimmed(text));
    for (SourceText& line : result) {
      while (!line.empty() && is_blank(line.back().code)) line.pop_back();
      if (!html && is_blank_text(line)) line.clear();
    }
    trim_blank_lines(result);
    return result;
  }

  // The lines of plain text without the blanks and line ends around it, each line without the
  // blanks at its end: each line is copied once, from the field.
  static std::vector<SourceText> plain_lines(SourceText text) {
    auto is_blank_or_line_end = [&](std::size_t i) {
      return is_blank(text[i].code) || text[i].code == U'\n';
    };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && is_blank_or_line_end(begin)) ++begin;
    while (end > begin && is_blank_or_line_end(end - 1)) --end;
    std::vector<SourceText> result;
    bool one_line = std::none_of(text.begin() + static_cast<std::ptrdiff_t>(begin),
                                 text.begin() + static_cast<std::ptrdiff_t>(end),
                                 [](const SourceChar& c) { return c.code == U'\n'; });
    if (one_line && begin == 0 && end == text.size()) {
      if (!text.empty()) result.push_back(std::move(text));
      return result;
    }
    while (begin < end) {
      std::size_t line_end = begin;
      while (line_end < end && text[line_end].code != U'\n') ++line_end;
      std::size_t kept = line_end;
      while (kept > begin && is_blank(text[kept - 1].code)) --kept;
      result.emplace_back(text.begin() + static_cast<std::ptrdiff_t>(begin),
                          text.begin() + static_cast<std::ptrdiff_t>(kept));
      begin = line_end + 1;
    }
    return result;
  }
};

std::optional<std::size_t> column_numbered(const std::string& token) {
  if (token.empty() || token.size() > 4 || token.find_first_not_of("0123456789") != token.npos)
    return std::nullopt;
  std::size_t n = std::stoul(token);
  if (n == 0) return std::nullopt;
  return n - 1;
}

}  // namespace

namespace {

// Which columns of a file of rows make its cards, and how their fields read.
struct ColumnPlan {
  std::vector<SourceText> names;                // of the columns, from 0, where the file names them
  std::size_t width = 0;                        // the columns of the widest row, or the names
  std::vector<std::size_t> card_columns;        // the question's, then the answers'
  std::map<std::size_t, std::string> left_out;  // column, and why when its name does not say
  bool html = false;
  bool escaped_newlines = false;
  std::vector<int> rows_of_no_card_text;  // lines of rows with text only in columns left out

  SourceText name_of(std::size_t k) const {
    return k < names.size() ? trimmed(names[k]) : SourceText{};
  }
  std::string described(std::size_t k) const {
    SourceText name = name_of(k);
    return name.empty() ? std::string("column ") + std::to_string(k + 1) : quoted(to_utf8(name));
  }
  // For the summary: `question "Expression", answer "Reading"; left out "Tags"`; the first two
  // columns swapped for the cards asked the other way.
  std::string note(bool reversed) const {
    std::vector<std::size_t> asked = card_columns;
    if (reversed) std::swap(asked[0], asked[1]);
    std::string note = "question " + described(asked[0]) + ", answer ";
    for (std::size_t c = 1; c < asked.size(); ++c) {
      if (c > 1) note += ", ";
      note += described(asked[c]);
    }
    if (!left_out.empty()) {
      note += "; left out ";
      for (auto each = left_out.begin(); each != left_out.end(); ++each) {
        if (each != left_out.begin()) note += ", ";
        note += described(each->first);
        note += each->second;
      }
    }
    return note;
  }
};

template <class Field>
const Field* field_of(const Row<Field>& record, std::size_t k) {
  return k < record.fields.size() ? &record.fields[k] : nullptr;
}

// How many rows at the top are no cards: empty rows, then the header row when there is one,
// whose names then go into plan.names (unless the setup gives them).
template <class Field>
std::size_t rows_before_cards(const std::vector<Row<Field>>& records, const RowSetup& setup,
                              ColumnPlan& plan) {
  auto is_empty_row = [](const Row<Field>& record) {
    return std::all_of(record.fields.begin(), record.fields.end(),
                       [](const Field& field) { return is_blank_text(field); });
  };
  std::size_t first = 0;
  while (first < records.size() && is_empty_row(records[first])) ++first;
  plan.names = setup.column_names;
  bool header_row = setup.choices.header_row.value_or(false);
  if (!setup.choices.header_row && !setup.export_headers && first < records.size()) {
    std::size_t known = 0;
    std::size_t filled = 0;
    for (const Field& field : records[first].fields) {
      if (is_blank_text(field)) continue;
      ++filled;
      if (is_one_of(kColumnNames, field)) ++known;
    }
    header_row = known >= 2 && known * 2 >= filled;
  }
  if (header_row && first < records.size()) {
    if (plan.names.empty()) {
      for (const Field& field : records[first].fields) plan.names.push_back(text_of(field));
    }
    ++first;
  }
  return first;
}

// The columns of card text: all but those whose role or name says they hold none.
void leave_out_roles(const RowSetup& setup, ColumnPlan& plan) {
  for (std::size_t k = 0; k < plan.width; ++k) {
    auto role = setup.roles.find(k);
    if (role != setup.roles.end() && plan.name_of(k).empty()) {
      plan.left_out.emplace(k, std::string(" (") + role_name(role->second) + ")");
    } else if (role != setup.roles.end() || role_of_column_name(plan.name_of(k))) {
      plan.left_out.emplace(k, "");
    } else {
      plan.card_columns.push_back(k);
    }
  }
}

// Leaves out a first card column that only numbers or identifies rows: one named so, or, in two
// rows or more, distinct IDs with text in at least two further columns in every row.
template <class Field>
void leave_out_id_column(const std::vector<Row<Field>>& records, ColumnPlan& plan) {
  if (plan.card_columns.size() < 3) return;
  std::size_t k = plan.card_columns.front();
  bool named_id = is_one_of(kIdNames, plan.name_of(k));
  std::set<std::u32string> seen;
  bool ids = records.size() >= 2;
  for (const Row<Field>& record : records) {
    const Field* field = field_of(record, k);
    std::size_t texts = 0;
    for (std::size_t c = 1; c < plan.card_columns.size(); ++c) {
      const Field* other = field_of(record, plan.card_columns[c]);
      if (other && !is_blank_text(*other)) ++texts;
    }
    ids = ids && field && is_row_id(text_of(*field)) && texts >= 2 &&
          seen.insert(code_points(trimmed(text_of(*field)))).second;
    if (!ids) break;
  }
  if (named_id || ids) {
    plan.left_out.emplace(k, named_id ? "" : " (row numbers)");
    plan.card_columns.erase(plan.card_columns.begin());
  }
}

// The columns --columns names, by number or name, in its order; every other one is left out.
void choose_columns(const std::vector<std::string>& columns, ColumnPlan& plan) {
  plan.card_columns.clear();
  for (const std::string& token : columns) {
    std::optional<std::size_t> k = column_numbered(token);
    for (std::size_t n = 0; !k && n < plan.names.size(); ++n) {
      if (lower_codes(plan.names[n]) == lower_codes(decode_utf8(token))) k = n;
    }
    if (!k || *k >= plan.width) {
      throw FileRefused({0, 0}, "--columns: the file has no column \"" + token + "\" (it has " +
                                    std::to_string(plan.width) + " columns" +
                                    (plan.names.empty() ? "" : ", named in its first row") + ")");
    }
    plan.card_columns.push_back(*k);
  }
  std::set<std::size_t> used(plan.card_columns.begin(), plan.card_columns.end());
  for (std::size_t k = 0; k < plan.width; ++k) {
    if (!used.count(k)) plan.left_out.emplace(k, "");
  }
  for (std::size_t k : used) plan.left_out.erase(k);
}

// Whether the fields are HTML (as the choices say, else when any holds a known tag or entity),
// and, when they are not, whether "\n" breaks their lines (in two rows or more).
void choose_field_reading(const std::vector<Record>& records, const DelimitedChoices& choices,
                          ColumnPlan& plan) {
  plan.html =
      choices.html.value_or(std::any_of(records.begin(), records.end(), [](const Record& record) {
        return std::any_of(record.fields.begin(), record.fields.end(), looks_like_html);
      }));
  if (plan.html) return;
  auto rows_with_escapes = std::count_if(records.begin(), records.end(), [](const Record& r) {
    return std::any_of(r.fields.begin(), r.fields.end(),
                       [](const SourceText& field) { return holds_escaped_newline(field); });
  });
  plan.escaped_newlines = rows_with_escapes >= 2;
}

// Takes the rows before the cards off the top and the rows without card text out, and plans the
// columns of the rest.
template <class Field>
ColumnPlan plan_columns(std::vector<Row<Field>>& records, const RowSetup& setup) {
  ColumnPlan plan;
  std::size_t first = rows_before_cards(records, setup, plan);
  records.erase(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(first));
  plan.width = plan.names.size();
  for (const Row<Field>& record : records) plan.width = std::max(plan.width, record.fields.size());
  leave_out_roles(setup, plan);
  // A row of tags alone makes no card either; unlike an empty row, it is named in the summary.
  std::erase_if(records, [&](const Row<Field>& record) {
    bool no_card_text =
        std::all_of(plan.card_columns.begin(), plan.card_columns.end(), [&](std::size_t k) {
          return k >= record.fields.size() || is_blank_text(record.fields[k]);
        });
    if (no_card_text && !std::all_of(record.fields.begin(), record.fields.end(),
                                     [](const Field& field) { return is_blank_text(field); })) {
      plan.rows_of_no_card_text.push_back(record.at.line);
    }
    return no_card_text;
  });
  if (setup.choices.columns.empty()) {
    leave_out_id_column(records, plan);
  } else {
    choose_columns(setup.choices.columns, plan);
  }
  // Rows read in place hold neither HTML nor escaped line ends: those that do are read as
  // characters.
  if constexpr (std::is_same_v<Field, SourceText>) {
    choose_field_reading(records, setup.choices, plan);
  }
  return plan;
}

// What an answer line of a named column after the first begins with: "Meaning: ".
SourceText answer_label(SourceText name) {
  name.push_back({U':', name.back().at});
  name.push_back({U' ', name.back().at});
  return name;
}

template <class Field>
void refuse_if_one_column(const Row<Field>& record, const ColumnPlan& plan, const RowSetup& setup) {
  if (plan.card_columns.size() < 2 || !field_of(record, plan.card_columns[0]) ||
      !field_of(record, plan.card_columns[1])) {
    throw FileRefused(record.at,
                      "this row has text in one column only; a question and its answer take "
                      "two, separated by " +
                          setup.separator_name);
  }
}

// The plain cards of rows read in place: each field one line, the labels written once.
void add_plain_cards(const std::vector<PlainRecord>& records, const ColumnPlan& plan,
                     const RowSetup& setup, Deck& deck) {
  const std::vector<std::size_t>& columns = plan.card_columns;
  std::vector<int> label_of(columns.size(), -1);
  for (std::size_t c = 2; c < columns.size(); ++c) {
    SourceText name = plan.name_of(columns[c]);
    if (name.empty()) continue;
    label_of[c] = static_cast<int>(deck.labels.size());
    deck.labels.push_back(answer_label(std::move(name)));
  }
  deck.plain_cards.reserve(records.size());
  deck.plain_lines.reserve(records.size() * columns.size());
  for (const PlainRecord& record : records) {
    refuse_if_one_column(record, plan, setup);
    PlainCard card{deck.plain_lines.size(), 0, 0};
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (!field_of(record, columns[c])) continue;
      std::optional<PlainLine> line = FieldReader::line(record.fields[columns[c]]);
      if (!line) continue;
      line->label = label_of[c];
      deck.plain_lines.push_back(*line);
      ++(c == 0 ? card.question_lines : card.answer_lines);
      if (c == 1) card.first_answer_lines = 1;
    }
    deck.plain_cards.push_back(card);
  }
}

// The cards of rows of characters; each row's memory goes back as its card is made.
void add_cards(std::vector<Record>& records, const ColumnPlan& plan, const RowSetup& setup,
               FieldReader& reader, Deck& deck) {
  const std::vector<std::size_t>& columns = plan.card_columns;
  bool distinct_columns =
      std::set<std::size_t>(columns.begin(), columns.end()).size() == columns.size();
  deck.cards.reserve(records.size());
  for (Record& record : records) {
    refuse_if_one_column(record, plan, setup);
    // A field that only one card column reads is handed over, not copied.
    auto taken = [&](std::size_t k) {
      return distinct_columns ? std::move(record.fields[k]) : SourceText(record.fields[k]);
    };
    Card card;
    card.question = reader.lines(taken(columns[0]));
    for (std::size_t c = 1; c < columns.size(); ++c) {
      if (!field_of(record, columns[c])) continue;
      std::vector<SourceText> lines = reader.lines(taken(columns[c]));
      SourceText name = plan.name_of(columns[c]);
      if (c > 1 && !name.empty() && !lines.empty()) {
        SourceText label = answer_label(std::move(name));
        lines.front().insert(lines.front().begin(), label.begin(), label.end());
      }
      card.answer.insert(card.answer.end(), std::make_move_iterator(lines.begin()),
                         std::make_move_iterator(lines.end()));
      if (c == 1) card.first_answer_lines = card.answer.size();
    }
    deck.cards.push_back(std::move(card));
    record = Record{};
  }
}

// The rows of a file as deck_from_rows makes them into cards, their fields as characters or
// (Field = PlainLine) read in place; the latter gives plain cards. marks_possible is false when
// the caller knows that no field holds "<", "&" or "\\", which every tag, character reference
// and escaped line end begins with.
template <class Field>
Deck cards_of_rows(std::vector<Row<Field>> records, const RowSetup& setup,
                   bool marks_possible = true) {
  constexpr bool in_place = std::is_same_v<Field, PlainLine>;
  if constexpr (in_place) {
    // HTML and escaped line ends change a field's text: such rows are read as characters.
    bool plain = !setup.choices.html.value_or(false) &&
                 (!marks_possible ||
                  std::none_of(records.begin(), records.end(), [](const PlainRecord& record) {
                    return std::any_of(
                        record.fields.begin(), record.fields.end(), [](const PlainLine& field) {
                          return holds_html_mark(field) || holds_escaped_newline(field);
                        });
                  }));
    if (!plain) {
      std::vector<Record> characters;
      characters.reserve(records.size());
      for (const PlainRecord& record : records) {
        Record& row = characters.emplace_back(Record{{}, record.at});
        for (const PlainLine& field : record.fields) row.fields.push_back(text_of(field));
      }
      records = {};
      return cards_of_rows(std::move(characters), setup);
    }
  }
  ColumnPlan plan = plan_columns(records, setup);
  Deck deck;
  FieldReader reader;
  if constexpr (in_place) {
    add_plain_cards(records, plan, setup, deck);
  } else {
    reader.furigana = setup.furigana;
    reader.html = plan.html;
    reader.escaped_newlines = plan.escaped_newlines;
    add_cards(records, plan, setup, reader, deck);
  }
  if (!reader.pictures.empty()) {
    deck.warnings.push_back(
        {reader.pictures.front(), std::to_string(reader.pictures.size()) +
                                      (reader.pictures.size() == 1 ? " picture" : " pictures") +
                                      " cannot be shown in MEMORA; each stands as [画像 NAME]"});
  }
  if (plan.card_columns.size() >= 2) {
    deck.notes.push_back(plan.note(false));
    deck.reversed_notes.emplace(deck.notes.back(), plan.note(true));
  }
  if (const std::vector<int>& lines = plan.rows_of_no_card_text; !lines.empty()) {
    // "left out, as no card: 2 rows with text only in columns left out (lines 4, 9)"; ten
    // lines named, then a count of the rest.
    constexpr std::size_t kNamed = 10;
    std::string note = "left out, as no card: " + std::to_string(lines.size()) +
                       (lines.size() == 1 ? " row" : " rows") +
                       " with text only in columns left out (line" +
                       (lines.size() == 1 ? " " : "s ");
    for (std::size_t i = 0; i < lines.size() && i < kNamed; ++i) {
      note += (i > 0 ? ", " : "") + std::to_string(lines[i]);
    }
    if (lines.size() > kNamed) note += " and " + std::to_string(lines.size() - kNamed) + " more";
    deck.notes.push_back(note + ")");
  }
  return deck;
}

}  // namespace

Deck deck_from_rows(std::vector<Record> records, const RowSetup& setup) {
  return cards_of_rows(std::move(records), setup);
}

Deck read_delimited_deck(std::string_view utf8, std::u32string_view preferred_separators,
                         const DelimitedChoices& choices, FuriganaStyle furigana) {
  ExportHeaders headers = read_export_headers(utf8);
  // The rows after the header lines, read from the bytes as they are.
  Utf8Reader rows(utf8);
  rows.skip_lines(headers.lines);
  char32_t separator = choices.separator.value_or(
      headers.separator.value_or(sniff_separator(rows, preferred_separators)));
  // Made once the rows are read, whose faults are told first.
  auto row_setup = [&] {
    RowSetup setup;
    setup.choices = choices;
    if (!choices.html) setup.choices.html = headers.html;
    setup.furigana = furigana;
    setup.roles = headers.roles;
    setup.export_headers = headers.lines > 0;
    setup.separator_name = separator_name(separator);
    if (headers.column_names) {
      std::vector<Record> names = read_delimited(*headers.column_names, separator);
      if (!names.empty()) setup.column_names = names[0].fields;
    }
    return setup;
  };
  auto titled = [&](Deck deck) {
    if (headers.deck_name && !headers.deck_name->empty()) deck.title = headers.deck_name;
    return deck;
  };

  // Rows whose cards hold no markup, fields on one line, are read in place: the most of imports.
  std::string_view rest = rows.rest();
  if (rest.size() == utf8.size() && rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
  if ((separator == U'\t' || (separator >= U' ' && separator < 0x7F)) && separator != U'"' &&
      separator != U'|' && utf8.find('<') == std::string_view::npos &&
      utf8.find('[') == std::string_view::npos && utf8.find('{') == std::string_view::npos) {
    if (auto plain = read_plain_rows(rest, rows.position(), static_cast<char>(separator))) {
      bool marks = rest.find('<') != std::string_view::npos ||
                   rest.find('&') != std::string_view::npos ||
                   rest.find('\\') != std::string_view::npos;
      return titled(cards_of_rows(std::move(*plain), row_setup(), marks));
    }
  }

  std::vector<Record> records = read_delimited(rows, separator);
  if (separator == U'|') {
    // "| a | b |": the pipes at either end part no columns, and a row of dashes is a rule.
    std::erase_if(records, [](const Record& record) {
      bool dashes = false;
      for (const SourceText& field : record.fields) {
        for (const SourceChar& c : field) {
          if (c.code == U'-') dashes = true;
          if (c.code != U'-' && c.code != U':' && !is_blank(c.code)) return false;
        }
      }
      return dashes;
    });
    for (Record& record : records) {
      if (record.fields.size() >= 3 && is_blank_text(record.fields.front()) &&
          is_blank_text(record.fields.back())) {
        record.fields.pop_back();
        record.fields.erase(record.fields.begin());
      }
    }
  }

  return titled(deck_from_rows(std::move(records), row_setup()));
}

namespace {

constexpr std::array<std::u32string_view, 4> kTermSeparators = {U" - ", U" – ", U" — ", U" = "};

// Where the first separator of a term list stands in line, and its length.
std::optional<std::pair<std::size_t, std::size_t>> term_separator(const SourceText& line) {
  std::u32string codes = code_points(line);
  std::optional<std::pair<std::size_t, std::size_t>> found;
  for (std::u32string_view separator : kTermSeparators) {
    std::size_t at = codes.find(separator);
    if (at != std::u32string::npos && at > 0 && (!found || at < found->first)) {
      found = std::make_pair(at, separator.size());
    }
  }
  return found;
}

// Punctuation and symbols that may part a term from its definition: ASCII punctuation, and the
// blocks of punctuation, arrows, operators, shapes and CJK and full-width punctuation. Brackets
// and quotation marks enclose text and part none.
bool is_punctuation(char32_t c) {
  constexpr std::u32string_view kEnclosing =
      U"()[]{}\"'`‘’‚‛“”„‟〈〉《》「」『』【】〔〕〖〗〘〙〚〛〝〞〟＂＇（）［］｛｝｟｠｢｣";
  if (kEnclosing.find(c) != std::u32string_view::npos) return false;
  if (c < 0x80) {
    return c > U' ' && c < 0x7F && !(c >= U'0' && c <= U'9') && !(c >= U'a' && c <= U'z') &&
           !(c >= U'A' && c <= U'Z');
  }
  return (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E) ||
         (c >= 0x2190 && c <= 0x23FF) || (c >= 0x2500 && c <= 0x27BF) ||
         (c >= 0x27F0 && c <= 0x297F) || (c >= 0x3001 && c <= 0x3003) ||
         (c >= 0x3008 && c <= 0x301F) || c == 0x30FB || (c >= 0xFF01 && c <= 0xFF0F) ||
         (c >= 0xFF1A && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) ||
         (c >= 0xFF5B && c <= 0xFF65);
}

// The runs of punctuation of a line (each as long as it goes) with text on both sides: where
// each begins and its characters.
std::vector<std::pair<std::size_t, std::u32string>> punctuation_runs(const std::u32string& line) {
  std::vector<std::pair<std::size_t, std::u32string>> runs;
  for (std::size_t i = 0; i < line.size();) {
    if (!is_punctuation(line[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < line.size() && is_punctuation(line[end])) ++end;
    runs.emplace_back(i, line.substr(i, end - i));
    i = end;
  }
  return runs;
}

// Where run stands in line when it stands there exactly once (as a whole run) with text before
// and after it.
std::optional<std::size_t> single_run(const std::u32string& line, const std::u32string& run) {
  std::optional<std::size_t> found;
  for (const auto& [at, each] : punctuation_runs(line)) {
    if (each != run) continue;
    if (found) return std::nullopt;
    found = at;
  }
  if (!found) return std::nullopt;
  auto holds_text = [](std::u32string_view part) {
    return std::any_of(part.begin(), part.end(), [](char32_t c) { return !is_blank(c); });
  };
  std::u32string_view view(line);
  if (!holds_text(view.substr(0, *found)) || !holds_text(view.substr(*found + run.size())))
    return std::nullopt;
  return found;
}

std::vector<std::u32string> filled_lines(const SourceText& text) {
  std::vector<std::u32string> lines;
  for (const SourceText& line : split_lines(text)) {
    if (!is_blank_text(line)) lines.push_back(code_points(line));
  }
  return lines;
}

}  // namespace

bool looks_like_term_list(const SourceText& text) {
  bool any = false;
  for (const SourceText& line : split_lines(text)) {
    if (is_blank_text(line)) continue;
    if (!term_separator(line)) return false;
    any = true;
  }
  return any;
}

std::optional<std::u32string> list_separator(const SourceText& text) {
  std::vector<std::u32string> lines = filled_lines(text);
  if (lines.size() < 2) return std::nullopt;
  for (const auto& found : punctuation_runs(lines.front())) {
    // Named apart: clang 14 cannot capture a structured binding in the lambda.
    const std::u32string& run = found.second;
    if (std::all_of(lines.begin(), lines.end(),
                    [&](const std::u32string& line) { return single_run(line, run).has_value(); }))
      return run;
  }
  return std::nullopt;
}

Deck read_term_list(const SourceText& text, const DelimitedChoices& choices,
                    FuriganaStyle furigana) {
  // The known separators, else the one run of punctuation every line holds.
  std::optional<std::u32string> run;
  if (!looks_like_term_list(text)) run = list_separator(text);
  std::vector<Record> records;
  for (const SourceText& line : split_lines(text)) {
    if (is_blank_text(line)) continue;
    Record record;
    record.at = line.front().at;
    std::optional<std::pair<std::size_t, std::size_t>> separator;
    if (run) {
      separator = std::make_pair(*single_run(code_points(line), *run), run->size());
    } else {
      separator = term_separator(line);
    }
    if (separator) {
      auto begin = line.begin();
      record.fields.emplace_back(begin, begin + static_cast<std::ptrdiff_t>(separator->first));
      record.fields.emplace_back(
          begin + static_cast<std::ptrdiff_t>(separator->first + separator->second), line.end());
    } else {
      record.fields.push_back(line);
    }
    records.push_back(std::move(record));
  }
  RowSetup setup;
  setup.choices = choices;
  setup.furigana = furigana;
  std::string run_text;
  if (run) {
    for (char32_t c : *run) run_text += to_utf8(c);
  }
  setup.separator_name = run ? quoted(run_text) : "\" - \"";
  Deck deck = deck_from_rows(std::move(records), setup);
  if (run)
    deck.notes.insert(deck.notes.begin(), "term and definition split at " + setup.separator_name);
  return deck;
}

}  // namespace memora::import
