#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "textfile/failure.hpp"

namespace memora::check {

// A file split into lines exactly as the program reads it, and what the program never reads of
// it: the bytes after its last line end (an unfinished last line), or from a NUL byte on. A lone
// MS-DOS end-of-file mark (0x1A) after the last line end counts as nothing unread.
struct FileLines {
  std::vector<std::string> lines;  // line n (from 1) is lines[n - 1]
  std::uint64_t unread_bytes = 0;
  bool nul_ends_file = false;  // a NUL byte in the unread part ended the reading
};

// Reads the file the program would open under name (MS-DOS rules: case-insensitive, ".DAT" added
// to a name without "."). Raises the program's Failure 'F' when it cannot be opened.
FileLines read_file_lines(std::string_view name);

// Why read_file_lines failed for name, without the upper-cased form of the name that the
// program's failure gives: findings name files as index.dat gives them.
std::string failure_reason(const Failure& failure, std::string_view name);

}  // namespace memora::check
