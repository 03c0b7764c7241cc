#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "import/source/source_text.hpp"

namespace memora::import {

// A reason why an input file cannot be imported, at the place it concerns (line 0 for the file
// as a whole, column 0 for a whole line).
struct Finding {
  SourcePosition at;
  std::string message;

  bool operator==(const Finding&) const = default;
};

// "FILE:LINE:COLUMN: error: message", without the parts a finding does not have, as compilers
// print it, so that an editor can jump to the place; severity is "error" or "warning".
std::string format_finding(const std::string& file, const Finding& finding,
                           std::string_view severity = "error");

// Thrown by every step of an import that meets what it cannot turn into a DATA file; nothing is
// written for that file.
class FileRefused : public std::exception {
 public:
  explicit FileRefused(std::vector<Finding> findings) : findings_(std::move(findings)) {}
  FileRefused(SourcePosition at, std::string message) : findings_{{at, std::move(message)}} {}
  const std::vector<Finding>& findings() const { return findings_; }
  const char* what() const noexcept override { return findings_.front().message.c_str(); }

 private:
  std::vector<Finding> findings_;
};

}  // namespace memora::import
