#pragma once

#include "import/source/deck.hpp"

namespace memora::import {

// Reads MEMORA's own format written in UTF-8: a preamble, then for each question a marker line
// "Q#nnnn#", its text, an answer marker line "A#" and the answer text. Marker lines are read as
// lenient_marker_kind says. The numbers are not kept: the DATA file numbers questions anew. Lines
// are kept as written, blank ones included. Throws FileRefused for an answer marker before the
// first question, a second answer marker in one question, and a question without answer marker.
Deck read_marker_file(const SourceText& text);

}  // namespace memora::import
