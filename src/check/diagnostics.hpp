#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace memora::check {

enum class Severity { error, warning };

// One finding, located at a line of a file (line 0 when it concerns the file as a whole).
// File and message are ASCII and bytes taken from the collection's files (CP932), as they are;
// memora-check prints them through shown_diagnostic.
struct Diagnostic {
  std::string file;
  long line = 0;
  Severity severity = Severity::error;
  std::string message;

  bool operator==(const Diagnostic&) const = default;
};

// "file:line: error: message", or "file: warning: message" without a line, as compilers and
// editors expect, so that an author can jump from a finding to its line.
std::string format_diagnostic(const Diagnostic& diagnostic, std::string_view directory_prefix);

// The findings of one check, in the order they were found.
class Diagnostics {
 public:
  void error(std::string file, long line, std::string message);
  void warning(std::string file, long line, std::string message);
  // Adds the findings of another check after these.
  void append(const Diagnostics& other);

  // Puts the findings from position first on in line order, keeping the order of those on one
  // line, so that the findings about one file read from its top down.
  void sort_by_line_from(std::size_t first);

  const std::vector<Diagnostic>& all() const { return all_; }
  bool has_errors() const;

 private:
  std::vector<Diagnostic> all_;
};

}  // namespace memora::check
