#pragma once

#include <optional>
#include <string_view>

namespace memora::import {

// The character a named HTML entity stands for ("amp" gives "&"); nothing for a name it does not
// know. Names are case-sensitive, as in HTML.
std::optional<char32_t> named_entity(std::string_view name);

}  // namespace memora::import
