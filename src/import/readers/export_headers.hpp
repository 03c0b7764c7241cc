#pragma once

#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "import/source/source_text.hpp"

namespace memora::import {

// What a column of a flash-card export holds besides card text.
enum class ColumnRole { tags, deck, notetype, guid };

// The "#key:value" lines at the top of a plain-text export of flash cards, such as
//   #separator:tab   #html:true   #tags column:3   #columns:Front<TAB>Back   #deck:Japanese
// Keys are read ignoring case; a separator is named (tab, comma, semicolon, space, pipe, colon)
// or given as the character itself. Keys it does not know end the header lines.
struct ExportHeaders {
  std::size_t lines = 0;  // how many lines at the top are header lines
  std::optional<char32_t> separator;
  std::optional<bool> html;
  std::map<std::size_t, ColumnRole> roles;  // by column, from 0
  std::optional<SourceText> column_names;   // the value of "#columns:", split by the separator
  std::optional<SourceText> deck_name;      // the value of "#deck:"
};

// The most header lines a file's top is read for.
inline constexpr std::size_t kMostExportHeaderLines = 100;

// Reads the header lines that begin lines. Throws FileRefused for a header with a value it
// cannot use (an unknown separator, a column that is not a number from 1).
ExportHeaders read_export_headers(const std::vector<SourceText>& lines);
// The export headers at the top of a UTF-8 file, read without decoding the rest of it. A file
// whose headers are refused is refused first, as every file, for a byte that is not UTF-8
// anywhere in it.
ExportHeaders read_export_headers(std::string_view utf8);

// The separator a header or the command line names: tab, comma, semicolon, space, pipe, colon
// (any case), or the one character given.
std::optional<char32_t> separator_named(const SourceText& value);

// The role a column name of "#columns:" gives (a column named "Tags" holds tags), if any.
std::optional<ColumnRole> role_of_column_name(const SourceText& name);

}  // namespace memora::import
