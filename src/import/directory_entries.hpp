#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace memora::import {

// The name of the entry of directory that equals name ignoring ASCII case, as MEMORA finds files
// ("TEMP\VOCAB.TMP" is temp/vocab.tmp); nothing when there is none.
std::optional<std::string> entry_ignoring_case(const std::filesystem::path& directory,
                                               const std::string& name);

// The first line of a file, without its line end; empty when it cannot be read.
std::string first_line_of(const std::filesystem::path& file);

// Writes bytes to a new file beside path and renames it to path, so that a reader never sees a
// half-written file and a failed write leaves the old one. Throws std::runtime_error.
void replace_file(const std::filesystem::path& path, const std::string& bytes);

}  // namespace memora::import
