#pragma once

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace memora::import {

// The name of the entry of directory that equals name ignoring ASCII case, as MEMORA finds files
// ("TEMP\VOCAB.TMP" is temp/vocab.tmp); nothing when there is none.
std::optional<std::string> entry_ignoring_case(const std::filesystem::path& directory,
                                               const std::string& name);

// A descriptor open for reading on path, which must be a regular file: a FIFO, a device or a
// directory is refused before a read could block on it or never end (the open itself does not
// wait for a FIFO's writer). The caller closes it. Throws std::runtime_error with the reason.
int open_regular_file(const std::filesystem::path& path);

// Writes bytes to a new file beside path and renames it to path, so that a reader never sees a
// half-written file and a failed write leaves the old one. Throws std::runtime_error.
void replace_file(const std::filesystem::path& path, const std::string& bytes);
// The same for bytes given in pieces, written one after the other: never joined in memory.
void replace_file(const std::filesystem::path& path,
                  std::initializer_list<std::string_view> pieces);

}  // namespace memora::import
