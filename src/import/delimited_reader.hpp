#pragma once

#include <vector>

#include "import/source_text.hpp"

namespace memora::import {

// One row of a tab-separated or comma-separated file.
struct Record {
  std::vector<SourceText> fields;
  SourcePosition at;  // where the row begins
};

// Splits text into rows and fields by RFC 4180: a field in double quotes may hold the separator,
// line ends and doubled quotes (""), which stand for one. Leniently, text after a closing quote
// joins the field and a quote inside an unquoted field is an ordinary character. An empty line
// is a row of one empty field. Throws FileRefused, at the opening quote, for a quoted field that
// is never closed.
std::vector<Record> read_delimited(const SourceText& text, char32_t separator);
// The same, read from UTF-8 bytes as the reader gives them: the file is never held as
// characters whole.
std::vector<Record> read_delimited(Utf8Reader reader, char32_t separator);

}  // namespace memora::import
