#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace memora {

// True for a line that is well-formed UTF-8 and holds at least one multi-byte character: CP932
// text of any length almost never is, text saved as UTF-8 by an editor always is.
bool looks_like_utf8(std::string_view line);

// The index (from 0) of the first line beyond ASCII of a text saved as UTF-8: every line beyond
// ASCII looks like UTF-8, and there is one at least. Nothing for any other text, CP932 among
// them: one line that is not UTF-8 is enough to tell.
std::optional<std::size_t> first_utf8_line(const std::vector<std::string>& lines);

}  // namespace memora
