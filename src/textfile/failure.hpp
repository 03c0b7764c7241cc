#pragma once

#include <stdexcept>
#include <string>

namespace memora {

// The one way the program reports that something went wrong: a one-letter code, which is what the
// user sees on the console, and a sentence for standard error saying what failed and why.
//   'F' a file cannot be opened, created, written or closed; an empty file name
//   'E' reading the input file fails
//   'I' a numeric field exceeds 65535
//   'M' memory for texts is exhausted
//   'D' the input file ends where the caller has no end-of-file handling
class Failure : public std::runtime_error {
 public:
  Failure(char code, const std::string& what) : std::runtime_error(what), code_(code) {}
  char code() const noexcept { return code_; }

 private:
  char code_;
};

}  // namespace memora
