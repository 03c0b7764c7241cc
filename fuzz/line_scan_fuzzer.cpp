// Fuzzes memora-check's line scan: scan_file must hand over exactly the lines MEMORA's input file
// delivers, each with the facts its bytes give, and a line's facts must not depend on the pieces
// it is read in (a long line arrives in pieces, a CP932 character or a marker cut between them).

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "check/line_scan.hpp"
#include "data/data_line.hpp"
#include "fuzz_support.hpp"
#include "terminal/control_picture.hpp"

namespace memora::fuzzing {
namespace {

using check::LineScanner;
using check::ScannedLine;

// The facts of two scans of one line; whether it is UTF-8 only when both looked for it.
void require_same_facts(const ScannedLine& a, const ScannedLine& b, bool both_looked_for_utf8,
                        const std::string& what) {
  require(a.utf8 == b.utf8 || !both_looked_for_utf8, what + ": UTF-8");
  require(a.bytes == b.bytes && a.work_file_breaks == b.work_file_breaks &&
              a.control_bytes == b.control_bytes && a.first_control == b.first_control &&
              a.first_control_byte == b.first_control_byte &&
              a.first_non_cp932 == b.first_non_cp932 && a.non_cp932_byte == b.non_cp932_byte &&
              a.ascii == b.ascii && a.kind == b.kind,
          what);
  require(a.meant_marker.has_value() == b.meant_marker.has_value(), what + ": meant marker");
  if (a.meant_marker) {
    const MarkerFaults& x = a.meant_marker->faults;
    const MarkerFaults& y = b.meant_marker->faults;
    require(a.meant_marker->meant == b.meant_marker->meant && x.blank_before == y.blank_before &&
                x.lower_case == y.lower_case && x.full_width == y.full_width &&
                x.no_closing_hash == y.no_closing_hash && x.blank_after == y.blank_after,
            what + ": meant marker");
  }
}

// The facts of line read in pieces of piece_size bytes.
ScannedLine scanned_in_pieces(std::string_view line, std::size_t piece_size) {
  LineScanner scanner;
  scanner.begin(true);
  for (std::size_t at = 0; at < line.size(); at += piece_size) {
    scanner.add(line.substr(at, piece_size));
  }
  return scanner.finish(line);
}

// The facts that plainly follow from the line's bytes.
void require_counted(const ScannedLine& scanned, std::string_view line) {
  std::uint64_t controls = 0;
  for (char c : line) controls += is_control_byte(static_cast<unsigned char>(c));
  std::string text(line);
  require(scanned.bytes == line.size() && scanned.control_bytes == controls,
          "byte counts of " + text);
  require(scanned.ascii == std::all_of(line.begin(), line.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; }),
          "ascii of " + text);
  require(scanned.kind == classify_data_line(line), "kind of " + text);
  if (controls > 0) {
    require(is_control_byte(static_cast<unsigned char>(line[scanned.first_control])) &&
                std::none_of(line.begin(), line.begin() + static_cast<long>(scanned.first_control),
                             [](char c) { return is_control_byte(static_cast<unsigned char>(c)); }),
            "first control byte of " + text);
  }
  if (scanned.first_non_cp932) {
    require(
        *scanned.first_non_cp932 < line.size() &&
            static_cast<unsigned char>(line[*scanned.first_non_cp932]) == scanned.non_cp932_byte,
        "first byte beyond CP932 of " + text);
  }
}

}  // namespace
}  // namespace memora::fuzzing

// The first byte gives the size of the pieces (1 to 64 bytes); the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace memora::fuzzing;
  if (size == 0) return 0;
  working_directory();
  std::size_t piece_size = 1 + data[0] % 64;
  std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::ofstream("scanned.dat", std::ios::binary | std::ios::trunc) << file;

  std::vector<std::string> lines = delivered_lines(file);
  std::size_t n = 0;
  memora::check::ScannedFile scanned =
      memora::check::scan_file("scanned.dat", [&](long number, const ScannedLine& line) {
        require(number == static_cast<long>(n + 1) && n < lines.size(), "a line too many");
        const std::string& expected = lines[n++];
        require(line.head == expected, "line " + std::to_string(number) + " read otherwise");
        require_counted(line, expected);
        ScannedLine whole = scanned_in_pieces(expected, std::max<std::size_t>(1, expected.size()));
        require_same_facts(line, whole, false, "facts of " + expected);
        require_same_facts(whole, scanned_in_pieces(expected, piece_size), true,
                           "facts of " + expected + " in pieces of " + std::to_string(piece_size));
      });
  require(n == lines.size() && scanned.lines == static_cast<long>(n), "lines missing");
  return 0;
}
