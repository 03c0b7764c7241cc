#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "import/source/source_text.hpp"

namespace memora::import {

// One row of a tab-separated or comma-separated file.
template <class Field>
struct Row {
  std::vector<Field> fields;
  SourcePosition at;  // where the row begins
};
using Record = Row<SourceText>;
// A row whose fields are read in place (read_plain_rows).
using PlainRecord = Row<PlainLine>;

// Splits text into rows and fields by RFC 4180: a field in double quotes may hold the separator,
// line ends and doubled quotes (""), which stand for one. Leniently, text after a closing quote
// joins the field and a quote inside an unquoted field is an ordinary character. An empty line
// is a row of one empty field. Throws FileRefused, at the opening quote, for a quoted field that
// is never closed.
std::vector<Record> read_delimited(const SourceText& text, char32_t separator);
// The same, read from UTF-8 bytes as the reader gives them: the file is never held as
// characters whole.
std::vector<Record> read_delimited(Utf8Reader reader, char32_t separator);

// The rows of bytes whose fields are each on one line and, when quoted, the text between their
// quotes (no quote inside, the separator or the line's end right after the closing one): each
// line is a row and each separator (an ASCII character, no line end, no quote) outside quotes
// parts its fields, which are views of bytes. What read_delimited makes of them, without a copy
// of a character. at is where bytes begin. Nothing for other bytes, which read_delimited reads
// as characters: a quoted field of another kind, or bytes that are not all UTF-8 (refused at
// their first wrong byte).
std::optional<std::vector<PlainRecord>> read_plain_rows(std::string_view bytes, SourcePosition at,
                                                        char separator);

}  // namespace memora::import
