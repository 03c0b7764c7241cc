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
  // A failure whose sentence ends in its reason (such as "cannot open A.DAT: " and the
  // system's reason), kept apart for a caller that names the file in its own words.
  Failure(char code, const std::string& what, std::string reason)
      : std::runtime_error(what), code_(code), reason_(std::move(reason)) {}
  char code() const noexcept { return code_; }
  // Why it failed; the whole sentence when no reason was given apart.
  std::string reason() const { return reason_.empty() ? what() : reason_; }

 private:
  char code_;
  std::string reason_;
};

}  // namespace memora
