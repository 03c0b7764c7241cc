#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace memora::testing {

// What a program run to its end gave.
struct ChildResult {
  int status = -1;  // the exit status, or 128 + the signal that ended it, as a shell tells it
  std::string out;
  std::string err;
};

struct ChildSetup {
  std::filesystem::path directory = ".";  // its working directory
  std::string input = {};                 // its standard input, then the end
  std::vector<std::pair<std::string, std::string>> environment = {};  // set for it
  std::vector<std::string> unset = {};                                // removed for it
};

// Runs command (the program, then its arguments) as a child process and waits for its end,
// reading its standard output and standard error as it writes them.
ChildResult run_child(const std::vector<std::string>& command, const ChildSetup& setup = {});

// A command line given to the shell, as a user types it: run_child of sh -c.
ChildResult run_shell(const std::string& command_line, const ChildSetup& setup = {});

// text quoted for the shell: 'it'\''s'.
std::string shell_quoted(const std::string& text);

}  // namespace memora::testing
