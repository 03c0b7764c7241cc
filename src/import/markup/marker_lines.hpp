#pragma once

#include <string>
#include <string_view>

namespace memora::import {

enum class MarkerKind { none, question, answer };

// How an author's marker line reads, by the rule memora-check warns by (data/marker_intent.hpp):
// forgiving blanks before the marker and after its closing "#", a lower-case "q#" or "a#",
// full-width "Ｑ＃" or "Ａ＃", a question number of digits without its closing "#". "Q#" and
// "A#" alone are markers too, as they are to MEMORA.
MarkerKind lenient_marker_kind(std::u32string_view line);

// True for a line that MEMORA, memora-check or an author could take for a marker line: after any
// blanks it begins with Q or A (either case, half or full width) and then "#" (half or full
// width), as every line the rule above reads as a marker does. Such a text line is written with a
// backslash in front.
bool begins_like_marker(std::u32string_view line);

}  // namespace memora::import
