#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace memora::check {

// A note says what the findings around it leave unsaid; it is no finding of its own.
enum class Severity { error, warning, note };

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

// The findings of one check, in the order they were found. Of one file only the first
// kMostFindingsPerFile are kept (a binary file would give one for every line, and all of them
// would be held to the end); the others are counted.
class Diagnostics {
 public:
  static constexpr std::size_t kMostFindingsPerFile = 100;
  // Findings that are only gathered to be sorted and added to another check: none is left out.
  struct Unbounded {};

  Diagnostics() = default;
  explicit Diagnostics(Unbounded) : most_per_file_(static_cast<std::size_t>(-1)) {}

  void error(std::string file, long line, std::string message);
  void warning(std::string file, long line, std::string message);
  // Adds the findings of another check after these, and counts those it left out.
  void append(const Diagnostics& other);

  // Puts the findings from position first on in line order, keeping the order of those on one
  // line, so that the findings about one file read from its top down.
  void sort_by_line_from(std::size_t first);

  // The findings kept, in their order.
  const std::vector<Diagnostic>& all() const { return all_; }
  // The findings kept, with a note after the last one of each file that has more:
  // "... and N more (E errors, W warnings)".
  std::vector<Diagnostic> shown() const;
  // Every finding, kept or not.
  long errors() const;
  long warnings() const;
  bool has_errors() const { return errors() > 0; }

 private:
  struct LeftOut {
    long errors = 0;
    long warnings = 0;
  };
  void add(Diagnostic diagnostic);

  std::size_t most_per_file_ = kMostFindingsPerFile;
  std::vector<Diagnostic> all_;
  std::map<std::string, std::size_t> kept_per_file_;
  std::map<std::string, LeftOut> left_out_;
};

}  // namespace memora::check
