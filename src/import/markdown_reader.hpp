#pragma once

#include "import/deck.hpp"

namespace memora::import {

// Reads Markdown notes: each heading ("# ...", "## ...") at the question level is a question and
// the text under it, up to the next such heading, its answer. The question level is that of the
// top headings, unless a single top heading stands first and deeper ones follow: that one then
// titles the file and the next level down holds the questions. Deeper headings are answer text.
// Text before the first question is the preamble; a front matter block between "---" lines at
// the top is skipped. Inline marks are undone: **strong**, *emphasis*, __, _, ~~, `code`, links
// and images (their text stays), backslash escapes; fenced code blocks keep their lines as they
// are. Throws FileRefused when the file has no heading.
Deck read_markdown(const SourceText& text);

// One line of Markdown text with its inline marks undone.
SourceText markdown_inline(const SourceText& line);

}  // namespace memora::import
