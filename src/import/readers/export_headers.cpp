/*
 * Turns the "#key:value" lines at the top of an export into an ExportHeaders, taking lines in
 * order until one is not a header it knows. The overload on bytes passes the top lines to the
 * overload on lines, which does the parsing. Keys and named values are compared in trimmed lower
 * case, and a known key with an unusable value throws instead of ending the headers. When a key is
 * repeated, the later value replaces the earlier one.
 */
#include "import/readers/export_headers.hpp"

#include <string>

#include "import/source/findings.hpp"

namespace memora::import {

namespace {

// The ASCII text of a header key or value in lower case, with blanks trimmed; nothing when it
// holds anything beyond ASCII.
std::optional<std::string> lower_ascii(const SourceText& text) {
  std::string result;
  for (const SourceChar& c : trimmed(text)) {
    if (c.code >= 0x80) return std::nullopt;
    result += static_cast<char>(ascii_lower(c.code));
  }
  return result;
}

}  // namespace

std::optional<char32_t> separator_named(const SourceText& value) {
  SourceText text = trimmed(value);
  if (text.size() == 1) return text[0].code;
  if (value.size() == 1) return value[0].code;  // a blank or a tab given as itself
  std::optional<std::string> name = lower_ascii(value);
  if (!name) return std::nullopt;
  if (*name == "tab") return U'\t';
  if (*name == "comma") return U',';
  if (*name == "semicolon") return U';';
  if (*name == "space") return U' ';
  if (*name == "pipe") return U'|';
  if (*name == "colon") return U':';
  return std::nullopt;
}

namespace {

std::size_t column_number(const SourceText& value, SourcePosition at) {
  std::optional<std::string> digits = lower_ascii(value);
  // The tests run left to right: at most five characters, all digits, before std::stoul, so it can
  // neither fail to parse nor overflow. "3" gives column 2; "0", "-1" and "100000" are refused.
  bool ok = digits && !digits->empty() && digits->size() < 6 &&
            digits->find_first_not_of("0123456789") == std::string::npos && std::stoul(*digits) > 0;
  if (!ok) throw FileRefused(at, "a column is given by its number, from 1");
  return std::stoul(*digits) - 1;
}

}  // namespace

std::optional<ColumnRole> role_of_column_name(const SourceText& name) {
  std::optional<std::string> key = lower_ascii(name);
  if (!key) return std::nullopt;
  if (*key == "tags") return ColumnRole::tags;
  if (*key == "deck") return ColumnRole::deck;
  if (*key == "notetype" || *key == "note type") return ColumnRole::notetype;
  if (*key == "guid") return ColumnRole::guid;
  return std::nullopt;
}

ExportHeaders read_export_headers(const std::vector<SourceText>& lines) {
  ExportHeaders headers;
  for (const SourceText& line : lines) {
    // "#key:value" with nothing between "#" and the key: "# Deck: ..." is a Markdown heading.
    if (line.size() < 2 || line[0].code != U'#' || is_blank(line[1].code)) break;
    // The first colon ends the key, so the value may hold more of them: "#separator::" has the
    // value ":", which names the colon.
    std::size_t colon = 1;
    while (colon < line.size() && line[colon].code != U':') ++colon;
    if (colon == line.size()) break;
    std::optional<std::string> key = lower_ascii(
        SourceText(line.begin() + 1, line.begin() + static_cast<std::ptrdiff_t>(colon)));
    if (!key) break;
    SourceText value(line.begin() + static_cast<std::ptrdiff_t>(colon) + 1, line.end());
    SourcePosition at = line[0].at;
    if (*key == "separator") {
      headers.separator = separator_named(value);
      if (!headers.separator) {
        throw FileRefused(at,
                          "unknown separator; name one of tab, comma, semicolon, space, "
                          "pipe, colon, or give the character");
      }
    } else if (*key == "html") {
      std::optional<std::string> flag = lower_ascii(value);
      if (!flag || (*flag != "true" && *flag != "false")) {
        throw FileRefused(at, "#html: is followed by true or false");
      }
      headers.html = *flag == "true";
    } else if (*key == "tags column") {
      headers.roles[column_number(value, at)] = ColumnRole::tags;
    } else if (*key == "deck column") {
      headers.roles[column_number(value, at)] = ColumnRole::deck;
    } else if (*key == "notetype column") {
      headers.roles[column_number(value, at)] = ColumnRole::notetype;
    } else if (*key == "guid column") {
      headers.roles[column_number(value, at)] = ColumnRole::guid;
    } else if (*key == "columns") {
      // Kept untrimmed, since a tab at either end may be a separator beside an empty name.
      headers.column_names = value;
    } else if (*key == "deck") {
      headers.deck_name = trimmed(value);
    } else if (*key != "tags" && *key != "notetype" && *key != "if matches" &&
               *key != "match scope") {
      // Keys whose values are not used (tags, notetype, if matches, match scope) skip this break
      // and are still counted; otherwise the headers after them would be taken for rows.
      break;
    }
    ++headers.lines;
  }
  return headers;
}

ExportHeaders read_export_headers(std::string_view utf8) {
  try {
    return read_export_headers(leading_lines(utf8, kMostExportHeaderLines));
  } catch (const FileRefused&) {
    // The wrong byte may lie beyond the lines read above, so the whole file is checked before the
    // header's own refusal is passed on.
    check_utf8(utf8);
    throw;
  }
}

}  // namespace memora::import
