#pragma once

#include <string>
#include <vector>

namespace memora::study::testing {

struct ProcessResult {
  int status = -1;  // the exit status, or 128 + the signal
  std::string out;
  std::string err;
};

// Runs memora-study in `directory` with the arguments after "--device test" (so that its log is
// memora-study.test.log), standard input from `keys` and the time zone JST-9 (a fixed UTC+9, so
// that the tests can count study days themselves). A run that has not ended after 20 seconds is
// stopped (status 124). as_nobody: run as user nobody when the tests run as root, for whom no
// file is read-only.
ProcessResult run_study(const std::string& directory, const std::vector<std::string>& arguments,
                        const std::string& keys = "", const std::string& lang = "C",
                        bool as_nobody = false);

}  // namespace memora::study::testing
