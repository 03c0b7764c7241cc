#pragma once

#include <optional>
#include <string>

#include "check/line_scan.hpp"

namespace memora::check {

// A text line that an author most likely meant as a marker line: what it was meant to be, and
// what makes the program read it as text.
struct NearMissMarker {
  DataLineKind meant = DataLineKind::text;
  std::string faults;  // such as: a lower-case "q", a blank after the closing "#"
};

// A text line that the marker rule (data/marker_intent.hpp) reads as a marker: one but for blanks
// before or after it, a lower-case or full-width letter or "#", or a missing closing "#" after a
// question number of digits. Nothing for marker lines and for lines that look like no marker.
std::optional<NearMissMarker> near_miss_marker(const ScannedLine& line);

// For a question marker line whose question number, between "Q#" and the closing "#", is not four
// bytes: what is wrong and what the question list shows instead. Nothing for four bytes.
std::optional<std::string> question_number_fault(const ScannedLine& marker_line);

}  // namespace memora::check
