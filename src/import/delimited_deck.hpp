#pragma once

#include <optional>
#include <string>

#include "import/card_markup.hpp"
#include "import/deck.hpp"

namespace memora::import {

// What the command line may decide for a tab-separated or CSV file instead of the file itself.
struct DelimitedChoices {
  std::optional<bool> header_row;  // the first row names the columns
  std::optional<bool> html;        // the fields are HTML
};

// Reads a file of rows, one card per row: the first column that holds card text is the
// question, the next the answer, and any further ones follow in the answer, each from a new
// line. Export headers (read_export_headers) may lead the file; their columns of tags, decks,
// note types and ids are left out. The separator is the headers', else the one that
// preferred_separators lists first and the first row holds (outside quotes), else the first of
// them. A first row whose question and answer read like column names (Question, Answer, Front,
// Back, 問題, 答え, ...) is left out, unless choices say otherwise; a file with export headers
// has no such row. HTML fields (as the headers or choices say, else when any field holds a known
// tag or entity) become plain text. Empty rows are skipped. Throws FileRefused for a row with
// text in fewer than two columns: the sign of a wrong separator.
Deck read_delimited_deck(const SourceText& text, std::u32string_view preferred_separators,
                         const DelimitedChoices& choices,
                         FuriganaStyle furigana = FuriganaStyle::reading);

}  // namespace memora::import
