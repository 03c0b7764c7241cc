#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace memora::check {

// The byte offset of the first character of line that is not CP932 (an undefined single byte, a
// lead byte with an invalid or unassigned second byte, or a lead byte that ends the line);
// nothing when the whole line is CP932.
std::optional<std::size_t> first_non_cp932_byte(std::string_view line);

}  // namespace memora::check
