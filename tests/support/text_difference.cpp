/*
 * Compares two texts and, when they differ, builds a short report around the first differing line.
 * Both are split into lines that keep their LF, and one encoding is chosen for the pair. The first
 * differing byte sets where the shown window starts, and that start is used for the context lines
 * too. Lines are paired by index and not realigned, so after an inserted line the following ones
 * usually show as differing as well.
 */
#include "support/text_difference.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "encoding/cp932.hpp"
#include "encoding/utf8.hpp"

namespace memora::testing {

namespace {

constexpr std::size_t kContext = 2;  // lines shown before and after the first differing one
constexpr std::size_t kBefore = 40;  // bytes of a line shown before the first differing byte
constexpr std::size_t kWidth = 100;  // bytes of a line shown at most

enum class Encoding { utf8, cp932 };

// The lines of a text, each with its LF; the last one may lack it.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    // The LF is counted into the line, so a missing final line end makes two lines unequal. Text
    // ending in LF yields no extra empty line.
    std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return lines;
}

bool is_continuation(char byte) {
  return is_utf8_continuation(static_cast<unsigned char>(byte));
}

// One undecodable position makes the whole text not UTF-8; an empty text passes.
bool is_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    std::optional<Utf8Character> character = decode_utf8_character(text.substr(i));
    if (!character) return false;
    i += character->length;
  }
  return true;
}

// Expects i to be at the start of a character and below line.size(). For UTF-8 it takes the byte
// at i and the continuation bytes after it, stopping at the end of the line.
std::size_t character_length(std::string_view line, std::size_t i, Encoding encoding) {
  std::size_t length = 1;
  if (encoding == Encoding::utf8) {
    while (i + length < line.size() && is_continuation(line[i + length])) ++length;
  } else {
    length = cp932_character_length(line, i);
  }
  return length;
}

std::string escaped(std::string_view bytes) {
  std::string text;
  for (char byte : bytes) {
    if (byte == '\r') {
      text += "\\r";
    } else if (byte == '\t') {
      text += "\\t";
    } else {
      // Room for the backslash, the x, two hex digits and the closing null.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(byte));
      text += hex;
    }
  }
  return text;
}

// Needs at least one byte. Printable ASCII passes unchanged, and control bytes and 0x7F are
// escaped; a CP932 character that cannot be decoded falls back to its escaped bytes.
std::string shown_character(std::string_view character, Encoding encoding) {
  unsigned char lead = static_cast<unsigned char>(character[0]);
  if (lead < 0x80) return lead >= 0x20 && lead < 0x7F ? std::string(character) : escaped(character);
  if (encoding == Encoding::utf8) return std::string(character);
  return decode_cp932_character(character).value_or(escaped(character));
}

// The part of a line from byte from on, at most kWidth bytes of it, cut at whole characters; its
// line end is left out.
std::string shown_line(std::string_view line, std::size_t from, Encoding encoding) {
  // Just the LF goes: a CR before it stays and is shown as \r.
  if (line.ends_with('\n')) line.remove_suffix(1);
  // Steps by whole characters, so when from falls inside one, the window starts just after it. A
  // line that ends before from is shown as the ellipsis alone.
  std::size_t i = 0;
  while (i < line.size() && i < from) i += character_length(line, i, encoding);
  std::string text = i > 0 ? "…" : "";
  // The limit counts bytes of the source line, so escapes can make the printed text longer than
  // kWidth.
  const std::size_t end = i + kWidth;
  while (i < line.size()) {
    std::size_t length = character_length(line, i, encoding);
    if (i + length > end) break;
    text += shown_character(line.substr(i, length), encoding);
    i += length;
  }
  if (i < line.size()) text += "…";
  return text;
}

// Where one line is the start of the other, this is the shorter length: "x" against "x\n" gives 1.
std::size_t first_difference(std::string_view a, std::string_view b) {
  auto [in_a, in_b] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  return static_cast<std::size_t>(in_a - a.begin());
}

std::string size_of(const std::vector<std::string_view>& lines, std::string_view text) {
  return std::to_string(lines.size()) + (lines.size() == 1 ? " line, " : " lines, ") +
         std::to_string(text.size()) + (text.size() == 1 ? " byte" : " bytes");
}

}  // namespace

::testing::AssertionResult same_text(const char* first_expression, const char* second_expression,
                                     std::string_view first, std::string_view second) {
  if (first == second) return ::testing::AssertionSuccess();
  const std::vector<std::string_view> a = lines_of(first);
  const std::vector<std::string_view> b = lines_of(second);
  // One text that is not UTF-8 switches both to CP932, so that the two sides are shown the same
  // way.
  const Encoding encoding = is_utf8(first) && is_utf8(second) ? Encoding::utf8 : Encoding::cp932;

  std::size_t line = 0;
  while (line < a.size() && line < b.size() && a[line] == b[line]) ++line;
  // When one text has run out, its line counts as empty and the difference is at byte 0, reported
  // as byte 1.
  const std::string_view line_a = line < a.size() ? a[line] : "";
  const std::string_view line_b = line < b.size() ? b[line] : "";
  const std::size_t byte = first_difference(line_a, line_b);
  // Difference at index 20000 gives 19960; within the first 40 bytes the line is shown from its
  // start.
  const std::size_t from = byte > kBefore ? byte - kBefore : 0;

  auto result = ::testing::AssertionFailure();
  result << "Expected equal texts, which differ from line " << line + 1 << ", byte " << byte + 1
         << " on" << (encoding == Encoding::cp932 ? " (shown decoded from CP932)" : "") << ":\n"
         << "  - " << first_expression << ": " << size_of(a, first) << "\n"
         << "  + " << second_expression << ": " << size_of(b, second) << "\n";

  const std::size_t last = line + kContext;
  const int width = static_cast<int>(std::to_string(last + 1).size());
  auto show = [&](const char* mark, std::size_t n, const std::vector<std::string_view>& lines,
                  const std::vector<std::string_view>& other) {
    std::string number = std::to_string(n + 1);
    result << "  " << mark << " "
           << std::string(static_cast<std::size_t>(width) - number.size(), ' ') << number << " | ";
    if (n >= lines.size()) {
      result << "(end of text)\n";
      return;
    }
    result << shown_line(lines[n], from, encoding);
    // A line end that only one of the two lines has would not show otherwise.
    if (n < other.size() && !lines[n].ends_with('\n') && other[n].ends_with('\n')) {
      result << " (no line end)";
    }
    result << "\n";
  };
  // The test avoids wrapping below zero when the difference is in the first two lines.
  for (std::size_t n = line > kContext ? line - kContext : 0; n <= last; ++n) {
    if (n >= a.size() && n >= b.size()) break;
    if (n < a.size() && n < b.size() && a[n] == b[n]) {
      // Equal lines are printed once, from a; otherwise each text gives its own line, or "(end of
      // text)" when it has none at this index.
      show(" ", n, a, b);
    } else {
      show("-", n, a, b);
      show("+", n, b, a);
    }
  }
  return result;
}

}  // namespace memora::testing
