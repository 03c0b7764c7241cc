#pragma once

#include "import/markup/card_markup.hpp"
#include "import/readers/delimited_deck.hpp"
#include "import/source/deck.hpp"

namespace memora::import {

// Reads Markdown notes. A file that marks its cards line by line ("Q:" and "A:" lines, also
// "Question:" and "Answer:"; "question::answer" lines; a paragraph, a line holding only "?" and
// the answer up to the next blank line), with at least as many such cards as headings, is read
// so, with its tables, one card per row; headings and "---" lines then only part cards. Otherwise
// each heading ("# ...", "## ...") at the question level is a question and the text under it, up to
// the next such heading, its answer. The question level is that of the top headings, unless a
// single top heading stands first and deeper ones follow: that one then titles the file and the
// next level down holds the questions. Deeper headings are answer text. A file without headings is
// read by its tables, else as blocks between "---" lines, each block's first paragraph the
// question. Text before the first question is the preamble; front matter (between "---" or "+++"
// lines at the top) and HTML comments are skipped. Inline marks are undone: **strong**, *emphasis*,
// __, _, ~~, `code`, links and images (their text stays; a picture without words stands as "[画像
// NAME]"), backslash escapes; fenced code blocks keep their lines as they are. A table's first row
// names its columns, and choices pick them as for a file of rows. Throws FileRefused when the file
// has no card in any of these styles.
Deck read_markdown(const SourceText& text, const DelimitedChoices& choices = {},
                   FuriganaStyle furigana = FuriganaStyle::reading);

// True for a heading line: "#" to "######" after at most three blanks, then a blank (a space,
// a tab or an ideographic space) or the end of the line.
bool is_markdown_heading(const SourceText& line);

// True for a line that begins a question or an answer of the "Q:" / "A:" style ("Q:",
// "Question:", "A:", "Answer:", any case, also with a full-width colon).
bool is_question_answer_line(const SourceText& line);

// True for a line that reads as a card, or the beginning of one, by itself: a heading, a "Q:" or
// "A:" line, a "question::answer" line.
bool reads_as_card(const SourceText& line);

// One line of Markdown text with its inline marks undone.
SourceText markdown_inline(const SourceText& line);

}  // namespace memora::import
