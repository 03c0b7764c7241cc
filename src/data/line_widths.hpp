#pragma once

#include <cstddef>

namespace memora {

// How many bytes of a DATA line the viewer shows on a pane row: the console's 80 columns, a
// full-width character taking two. Authoring tools keep lines within it so every character shows.
inline constexpr std::size_t kViewerLineBytes = 80;

}  // namespace memora
