#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "import/collection/collection_import.hpp"

namespace memora::import {

inline constexpr const char* kUsage =
    "usage: memora-import [--into DIR] [--title TEXT] [OPTION]... FILE...";

// What the command line asks for.
struct CommandLine {
  ImportOptions options;
  std::vector<SourceFile> files;
  bool help = false;
  bool version = false;
};

// A command line that cannot be followed; its message says why.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the arguments (without the program name). Options take their value as the next
// argument or after "=" (--into=DIR); "--" ends the options. --title names the entry of the one
// FILE after it; every other option holds for all files. Throws UsageError.
CommandLine parse_command_line(const std::vector<std::string>& arguments);

}  // namespace memora::import
