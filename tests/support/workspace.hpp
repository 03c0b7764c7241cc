#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace memora::testing {

// The bytes of a file, as they are; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

// Every file (or link) under directory, as a path relative to it, that does not lie directly in
// its temp/ directory: the only place the program may create files. Sorted.
std::vector<std::string> files_outside_temp(const std::filesystem::path& directory);

// The lines the program's input file delivers for bytes: CR, LF and CR LF end a line, a NUL byte
// ends the file, and an unfinished last line is dropped. Written independently of the reader, so
// that a test can compare what the program made of a file with what the file holds.
std::vector<std::string> delivered_lines(std::string_view bytes);

}  // namespace memora::testing
