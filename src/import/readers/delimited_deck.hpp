#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "import/markup/card_markup.hpp"
#include "import/readers/delimited_reader.hpp"
#include "import/readers/export_headers.hpp"
#include "import/source/deck.hpp"

namespace memora::import {

// What the command line may decide for a file of rows instead of the file itself.
struct DelimitedChoices {
  std::optional<bool> header_row;  // the first row names the columns
  std::optional<bool> html;        // the fields are HTML
  std::optional<char32_t> separator;
  // The question column and the answer columns, each a number from 1 or a column name.
  std::vector<std::string> columns;
};

// What a reader of rows knows of them besides the rows.
struct RowSetup {
  DelimitedChoices choices;
  FuriganaStyle furigana = FuriganaStyle::reading;
  std::map<std::size_t, ColumnRole> roles;  // columns that hold no card text, from 0
  std::vector<SourceText> column_names;     // given apart from the rows ("#columns:")
  bool export_headers = false;              // the file has them, and so no header row
  std::string separator_name;               // "tabs", "commas", ... for messages
};

// Makes one card per row. The first row is a header row when choices say so, or, in a file
// without export headers, when at least two of its fields and at least half of them are names
// that exports give their columns (Question, Answer, Expression, Reading, Meaning, Kanji, Kana,
// Front, Back, Term, Definition, 単語, 読み, 意味, 例文, ...). A column named Tags, Deck, Notetype
// or Guid (in the header row or the setup's names, any case) is never card text, nor is a column
// the setup's roles give. Unless choices name the columns, a first card column that only numbers
// or identifies rows (a header naming it ID, No. or 番号; or, in two rows or more, distinct
// integers or IDs such as 001_0001, with at least two columns of text after it) is left out
// too; the first remaining column is the question, the others the answer, each from a new line,
// labelled "Name: " after the first when the columns have names. HTML fields (as the choices
// say, else when any field holds a known tag or entity) become plain text; in a file without
// HTML that writes "\n" in fields of two rows or more, "\n" breaks the line. Empty rows are
// skipped. The deck's notes say which columns were used and left out. Throws FileRefused for a
// row without a question or an answer column (the sign of a wrong separator) and for a column
// the choices name that the file lacks.
Deck deck_from_rows(std::vector<Record> records, const RowSetup& setup);

// Reads a file of rows, UTF-8: export headers (read_export_headers) may lead it; the separator is
// the choices', else the headers', else the one of preferred_separators that every one of the first
// rows holds the same number of times outside quotes (the first such in that order), else the
// first of them the first row holds, else the first of them. Then deck_from_rows.
Deck read_delimited_deck(std::string_view utf8, std::u32string_view preferred_separators,
                         const DelimitedChoices& choices,
                         FuriganaStyle furigana = FuriganaStyle::reading);

// Reads lines of "term - definition" (also with an en dash, an em dash or "="), split at the
// first such separator between blanks, as rows for deck_from_rows. Lines that do not all hold
// one of these are split at list_separator's run, when they have one, which the notes name.
Deck read_term_list(const SourceText& text, const DelimitedChoices& choices,
                    FuriganaStyle furigana = FuriganaStyle::reading);

// True when every line of text that holds anything holds a separator of read_term_list, and
// there is at least one.
bool looks_like_term_list(const SourceText& text);

// The run of punctuation (ASCII punctuation, arrows, CJK and full-width punctuation, ...) that
// every line of text holding anything holds exactly once, as a whole run with text on both sides,
// in two lines or more: "犬 => dog", "猫 => cat" give "=>". The first such run of the first line.
std::optional<std::u32string> list_separator(const SourceText& text);

}  // namespace memora::import
