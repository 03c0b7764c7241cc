/*
 * Words two kinds of trouble with marker lines: text lines that nearly are markers, and question
 * markers whose number is not four bytes long. Both functions rely on what the line scan recorded
 * and return nothing when there is no finding, leaving the reporting to the caller.
 */
#include "check/marker_check.hpp"

namespace memora::check {

namespace {

constexpr std::size_t kQuestionNumberBytes = 4;

std::string faults_text(const MeantMarker& marker) {
  const MarkerFaults& faults = marker.faults;
  std::string text;
  // Several faults can hold for one line; they are joined by commas in the fixed order of the
  // tests below.
  auto add = [&](const std::string& fault) { text += (text.empty() ? "" : ", ") + fault; };
  if (faults.blank_before) add("a blank before the marker");
  if (faults.lower_case) {
    add(marker.meant == DataLineKind::question_marker ? "a lower-case \"q\""
                                                      : "a lower-case \"a\"");
  }
  if (faults.full_width) add("full-width characters");
  if (faults.no_closing_hash) add("no closing \"#\"");
  if (faults.blank_after) add("a blank after the closing \"#\"");
  return text;
}

}  // namespace

std::optional<NearMissMarker> near_miss_marker(const ScannedLine& line) {
  if (line.kind != DataLineKind::text || !line.meant_marker) return std::nullopt;
  return NearMissMarker{line.meant_marker->meant, faults_text(*line.meant_marker)};
}

std::optional<std::string> question_number_fault(const ScannedLine& marker_line) {
  // The 3 bytes are "Q#" and the closing "#". The guard keeps the unsigned subtraction from
  // wrapping on a shorter line.
  std::uint64_t number_bytes = marker_line.bytes > 3 ? marker_line.bytes - 3 : 0;
  if (number_bytes == kQuestionNumberBytes) return std::nullopt;
  // Always four bytes from the third on, as far as present, so "Q#12#" has the number "12" but is
  // listed as "12#". head must hold at least two bytes, or substr throws.
  std::string listed(marker_line.head.substr(2, kQuestionNumberBytes));
  if (number_bytes == 0) {
    return "the question marker line holds no question number; the question list shows \"" +
           listed + "\"";
  }
  // A line longer than memora-check holds shows the number as far as it is held.
  std::string number(marker_line.head.substr(2, static_cast<std::size_t>(number_bytes)));
  return "question number \"" + number + "\" is " + std::to_string(number_bytes) +
         " bytes, not 4; the question list shows \"" + listed + "\"";
}

}  // namespace memora::check
