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
// A failure to do something with a file keeps its parts apart as well: what could not be done,
// the file as the program was given its name, and why, so that the line on standard error can
// name the file where it lies and say what to do about it.
class Failure : public std::runtime_error {
 public:
  Failure(char code, const std::string& what) : std::runtime_error(what), code_(code) {}
  // "cannot open" "CPP.DTA" "No such file or directory", with errno when the system gave one.
  Failure(char code, const std::string& action, const std::string& file, const std::string& reason,
          int error_number = 0)
      : std::runtime_error(action + " " + file + ": " + reason),
        code_(code),
        action_(action),
        file_(file),
        reason_(reason),
        error_number_(error_number) {}
  char code() const noexcept { return code_; }
  // Empty for a failure that concerns no one file.
  const std::string& action() const noexcept { return action_; }
  const std::string& file() const noexcept { return file_; }
  // Why it failed, for a caller that names the file in its own words; the whole sentence for a
  // failure that gave no reason apart.
  std::string reason() const { return reason_.empty() ? what() : reason_; }
  int error_number() const noexcept { return error_number_; }

 private:
  char code_;
  std::string action_;
  std::string file_;
  std::string reason_;
  int error_number_ = 0;
};

}  // namespace memora
