#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "cards/characters.hpp"

namespace memora::cards {

// What a line of a Markdown source reads as by itself, over its characters (code points): the
// rules memora-import reads a file of notes by and memora-check warns by when such a line stands
// in a DATA file's preamble, where MEMORA never shows it. The line holds no line end.

// A character of a line with its inline marks undone, and the index in the line of the character
// it comes from (for a character put in, the one it stands for), so that a reader can carry the
// character's place in its file along.
struct ShownChar {
  char32_t code = 0;
  std::size_t from = 0;
};
using ShownText = std::vector<ShownChar>;

// The line with its inline marks undone: **strong**, *emphasis*, __, _, ~~, `code`, links and
// images (their text stays; a picture without words stands as "[画像 NAME]"), backslash escapes.
ShownText markdown_inline(std::u32string_view line);

// A heading line: "#" to "######" after at most three blanks, then a blank or the end of the
// line. Its level and where its text lies in the line, [begin, end): blanks around it and a
// closing run of "#" after a blank are no part of it.
struct MarkdownHeading {
  int level = 0;
  std::size_t begin = 0;
  std::size_t end = 0;
};
std::optional<MarkdownHeading> markdown_heading(std::u32string_view line);

// A line that begins a question or an answer of the "Q:" / "A:" style: its label ("Q",
// "Question", "A", "Answer", any case, also with strong marks around it) then ":" or "：". Whether
// it is a question, and its text after the label, its inline marks undone and its blanks trimmed.
struct QuestionAnswerLine {
  bool question = false;
  ShownText text;
};
std::optional<QuestionAnswerLine> question_answer_line(std::u32string_view line);

// Where "::" parts a question from its answer on one line: outside code spans and cloze
// deletions, not part of ":::", with text on both sides.
std::optional<std::size_t> inline_separator(std::u32string_view line);

// True for a line that reads as a card, or the beginning of one, by itself: a heading, a "Q:" or
// "A:" line, a "question::answer" line.
bool reads_as_card(std::u32string_view line);

}  // namespace memora::cards
