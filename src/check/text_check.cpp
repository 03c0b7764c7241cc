#include "check/text_check.hpp"

#include <algorithm>
#include <cstdio>

#include "check/encoding.hpp"
#include "data/line_widths.hpp"
#include "encoding/utf8_text.hpp"
#include "terminal/control_picture.hpp"

namespace memora::check {

namespace {

constexpr std::size_t kLongestDataLine = 119;

std::string hex_byte(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

std::string control_byte_name(unsigned char byte) {
  switch (byte) {
    case 0x09:
      return "0x09 (tab)";
    case 0x1B:
      return "0x1B (escape)";
    default:
      return hex_byte(byte);
  }
}

// A control byte never is the second byte of a double-byte character, so bytes can be counted.
void check_control_bytes(const std::string& file, long n, const std::string& line,
                         Diagnostics& diagnostics) {
  std::size_t first = line.size();
  int count = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (!is_control_byte(static_cast<unsigned char>(line[i]))) continue;
    if (count++ == 0) first = i;
  }
  if (count == 0) return;
  diagnostics.warning(file, n,
                      "control byte " + control_byte_name(static_cast<unsigned char>(line[first])) +
                          " at column " + std::to_string(first + 1) +
                          (count > 1 ? " (" + std::to_string(count) + " in the line)" : "") +
                          "; the viewer shows text only, so the line will not look as it does "
                          "in an editor");
}

}  // namespace

void check_text(const std::string& file, const FileLines& text, Diagnostics& diagnostics) {
  if (std::optional<std::size_t> line = first_utf8_line(text.lines)) {
    diagnostics.error(file, static_cast<long>(*line + 1),
                      "the file looks like UTF-8, but MEMORA reads CP932 (Shift-JIS); convert it "
                      "with: iconv -f UTF-8 -t CP932");
  } else {
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
      const std::string& line = text.lines[i];
      if (auto offset = first_non_cp932_byte(line)) {
        diagnostics.error(file, static_cast<long>(i + 1),
                          "byte " + hex_byte(static_cast<unsigned char>(line[*offset])) +
                              " at column " + std::to_string(*offset + 1) +
                              " is not CP932 (Shift-JIS) text");
      }
    }
  }
  if (text.unread_bytes > 0) {
    long after_last = static_cast<long>(text.lines.size()) + 1;
    diagnostics.warning(file, after_last,
                        text.nul_ends_file
                            ? "a NUL byte ends the file here; MEMORA never reads the " +
                                  std::to_string(text.unread_bytes) + " bytes from this line on"
                            : "the last line has no line end, so MEMORA never reads it");
  }
}

void check_line_lengths(const std::string& file, const FileLines& text, Diagnostics& diagnostics) {
  for (std::size_t i = 0; i < text.lines.size(); ++i) {
    std::size_t bytes = text.lines[i].size();
    if (bytes > kLongestDataLine) {
      diagnostics.warning(file, static_cast<long>(i + 1),
                          "line is " + std::to_string(bytes) +
                              " bytes long; its work file breaks it after every 120 bytes, and "
                              "the viewer shows the pieces as separate lines");
    }
  }
}

void check_shown_line(const std::string& file, long n, const std::string& line,
                      Diagnostics& diagnostics) {
  std::size_t bytes = line.size();
  if (bytes > kViewerLineBytes && bytes <= kLongestDataLine) {
    diagnostics.warning(file, n,
                        "line is " + std::to_string(bytes) +
                            " bytes wide; the viewer shows only its "
                            "first " +
                            std::to_string(kViewerLineBytes) +
                            " bytes (a full-width character takes 2)");
  }
  check_control_bytes(file, n, line, diagnostics);
}

}  // namespace memora::check
