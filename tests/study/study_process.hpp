#pragma once

#include <string>
#include <vector>

namespace memora::study::testing {

struct ProcessResult {
  int status = -1;  // the exit status, or 128 + the signal
  std::string out;
  std::string err;
};

// Runs memora-study in `directory` with the arguments, standard input from `keys` and the time
// zone JST-9 (a fixed UTC+9, so that the tests can count study days themselves).
ProcessResult run_study(const std::string& directory, const std::vector<std::string>& arguments,
                        const std::string& keys = "", const std::string& lang = "C");

}  // namespace memora::study::testing
