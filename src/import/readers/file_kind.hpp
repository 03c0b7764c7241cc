#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "import/source/source_text.hpp"

namespace memora::import {

enum class FileKind { marker, tsv, csv, markdown, term_list };

// The kind a name given on the command line stands for ("marker", "tsv", "csv", "markdown",
// "list" for lines of "term - definition").
std::optional<FileKind> file_kind_named(std::string_view name);

// What kind of file the UTF-8 text utf8 is. Export header lines ("#separator:...") make a file of
// rows, whatever its name; otherwise the extension tells (.md and .markdown, .csv, .tsv and .tab);
// otherwise the content: marker lines (Q#...# and A#...#) make a marker file, headings or
// "Q:" and "A:" lines a Markdown file, a tab in the first line a file of rows, lines that each
// hold " - " a term list, a comma, a semicolon or a pipe in the first line a file of rows.
// Throws FileRefused when nothing tells.
FileKind detect_file_kind(const std::string& file_name, std::string_view utf8);

// The separators to try, in order, for a file of rows of that kind.
std::u32string_view preferred_separators(FileKind kind);

}  // namespace memora::import
