#pragma once

#include <string>
#include <string_view>

namespace memora {

// A text in printable ASCII: every byte that is not a printable ASCII character, "%" and the
// bytes of `also_escaped` are written "%" and two capital hex digits. What makes a name safe in a
// line that other programs read (a shell, a record split at blanks).
std::string percent_escaped(std::string_view text, std::string_view also_escaped);

// The bytes back: each "%" and two hex digits becomes its byte; any other "%" stays as it is, so
// a text written before it was escaped reads the same.
std::string percent_decoded(std::string_view text);

}  // namespace memora
