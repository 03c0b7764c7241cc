/*
 * Finds text that would be lost or look wrong: bytes outside CP932, unread file ends, overlong
 * lines and control bytes. TextCheck is fed each scanned line through line() and gives its
 * findings at end(), because whether a file is UTF-8 is known only once it has been scanned. The
 * two free functions need no such state and report a line at once.
 */
#include "check/text_check.hpp"

#include <cstdio>

#include "data/line_widths.hpp"
#include "textfile/work_file_width.hpp"

namespace memora::check {

namespace {

// The longest DATA line its work file holds as one line.
constexpr std::uint64_t kLongestDataLine = kWorkFileLineWidth - 1;

std::string hex_byte(unsigned char byte) {
  // "0x", two digits and the terminating NUL need five bytes.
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
void check_control_bytes(const std::string& file, long n, const ScannedLine& line,
                         Diagnostics& diagnostics) {
  if (line.control_bytes == 0) return;
  // One warning covers the line: it names the first control byte and adds the total when there are
  // more. first_control counts from 0, the column shown from 1.
  diagnostics.warning(
      file, n,
      "control byte " + control_byte_name(line.first_control_byte) + " at column " +
          std::to_string(line.first_control + 1) +
          (line.control_bytes > 1 ? " (" + std::to_string(line.control_bytes) + " in the line)"
                                  : "") +
          "; the viewer shows text only, so the line will not look as it does in an editor");
}

}  // namespace

// The line must have a first_non_cp932, which both callers test. The target is a parameter so that
// line() can fill found_ and end() its own result with the same wording.
void TextCheck::report_non_cp932(long n, const ScannedLine& line, Diagnostics& diagnostics) const {
  diagnostics.error(file_, n,
                    "byte " + hex_byte(line.non_cp932_byte) + " at column " +
                        std::to_string(*line.first_non_cp932 + 1) +
                        " is not CP932 (Shift-JIS) text");
}

void TextCheck::line(long n, const ScannedLine& line) {
  if (!line.first_non_cp932) return;
  if (line.file_may_be_utf8) {
    // Only the fact is kept, not the line: end() either drops it in favour of a single UTF-8 error
    // or scans the file again.
    deferred_ = true;
  } else {
    report_non_cp932(n, line, found_);
  }
}

Diagnostics TextCheck::end(const ScannedFile& scanned) {
  Diagnostics result;
  // With a UTF-8 verdict, found_ and deferred_ are left out of the result, so the file gets one
  // error instead of one for each line.
  if (scanned.first_utf8_line > 0) {
    result.error(file_, scanned.first_utf8_line,
                 "the file looks like UTF-8, but MEMORA reads CP932 (Shift-JIS); convert it "
                 "with: iconv -f UTF-8 -t CP932");
  } else {
    if (deferred_) {
      // The lines read while the file still looked like UTF-8 are read again for their CP932.
      scan_file(
          file_,
          [&](long n, const ScannedLine& line) {
            if (line.first_non_cp932) report_non_cp932(n, line, result);
          },
          scanned.first_line_not_utf8 - 1);
    }
    // Appended after the rescanned lines, which all come earlier in the file, so the findings stay
    // in line order.
    result.append(found_);
  }
  if (scanned.unread_bytes > 0) {
    result.warning(file_, scanned.lines + 1,
                   scanned.nul_ends_file
                       ? "a NUL byte ends the file here; MEMORA never reads the " +
                             std::to_string(scanned.unread_bytes) + " bytes from this line on"
                       : "the last line has no line end, so MEMORA never reads it");
  }
  return result;
}

void check_line_length(const std::string& file, long n, const ScannedLine& line,
                       Diagnostics& diagnostics) {
  // The limit is one less than the work-file width, so a line of exactly that width is already
  // reported.
  if (line.bytes > kLongestDataLine) {
    diagnostics.warning(file, n,
                        "line is " + std::to_string(line.bytes) +
                            " bytes long; its work file breaks it after every " +
                            std::to_string(kWorkFileLineWidth) +
                            " bytes, and "
                            "the viewer shows the pieces as separate lines");
  }
}

void check_shown_line(const std::string& file, long n, const ScannedLine& line,
                      Diagnostics& diagnostics) {
  // The upper bound keeps a line from getting both width warnings: one that is broken into pieces
  // is not simply cut at the viewer's edge. Control bytes are checked at any length.
  if (line.bytes > kViewerLineBytes && line.bytes <= kLongestDataLine) {
    diagnostics.warning(
        file, n,
        "line is " + std::to_string(line.bytes) + " bytes wide; the viewer shows only its first " +
            std::to_string(kViewerLineBytes) + " bytes (a full-width character takes 2)");
  }
  check_control_bytes(file, n, line, diagnostics);
}

}  // namespace memora::check
