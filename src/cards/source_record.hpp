#pragma once

namespace memora::cards {

// What the first line of every DATA file memora-import writes begins with: its source record
// names the file it was made from. memora-check tells such a file by it.
inline constexpr const char* kImportedBy = "Imported by memora-import";

}  // namespace memora::cards
