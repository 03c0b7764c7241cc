#include "import/markup/marker_lines.hpp"

#include "data/marker_intent.hpp"

namespace memora::import {

namespace {

// The rule fed with the line, as far as it needs to read.
MarkerIntent intent_of(std::u32string_view line) {
  MarkerIntent intent;
  for (char32_t code : line) {
    intent.add(marker_character(code));
    if (intent.decided()) break;
  }
  return intent;
}

}  // namespace

MarkerKind lenient_marker_kind(std::u32string_view line) {
  std::optional<MeantMarker> marker = intent_of(line).result();
  if (!marker) return MarkerKind::none;
  return marker->meant == DataLineKind::question_marker ? MarkerKind::question : MarkerKind::answer;
}

bool begins_like_marker(std::u32string_view line) {
  return intent_of(line).begins_like_marker();
}

}  // namespace memora::import
