#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace memora {

// The name of the entry of directory ("" for the working directory) that equals name ignoring
// ASCII case, the first the system lists; nothing when none does or the directory cannot be read.
//
// A directory's listing is read once and kept while the directory is the same one with the same
// modification and change times, so that looking up each of the thousands of names a collection
// lists reads its directory once, not once for each name. Every change of its entries moves the
// directory's times, except one in the clock tick in which they were last set: a listing read
// within a few seconds of its directory's last change is therefore used once and not kept.
std::optional<std::string> entry_ignoring_case(const std::string& directory, std::string_view name);

}  // namespace memora
