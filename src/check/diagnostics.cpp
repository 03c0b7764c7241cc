/*
 * Gathers findings in one list in the order they are reported, and turns a single finding into a
 * printable line. Errors and warnings share that list, so their order relative to each other is
 * kept, and has_errors searches it anew at each call.
 */
#include "check/diagnostics.hpp"

#include <algorithm>

namespace memora::check {

std::string format_diagnostic(const Diagnostic& diagnostic, std::string_view directory_prefix) {
  std::string text(directory_prefix);
  text += diagnostic.file;
  if (diagnostic.line > 0) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on ":" + std::string.
    text += ':';
    text += std::to_string(diagnostic.line);
  }
  text += diagnostic.severity == Severity::error ? ": error: " : ": warning: ";
  text += diagnostic.message;
  return text;
}

void Diagnostics::error(std::string file, long line, std::string message) {
  all_.push_back({std::move(file), line, Severity::error, std::move(message)});
}

void Diagnostics::warning(std::string file, long line, std::string message) {
  all_.push_back({std::move(file), line, Severity::warning, std::move(message)});
}

// other must be a different object, because a vector cannot insert a range of its own elements.
void Diagnostics::append(const Diagnostics& other) {
  all_.insert(all_.end(), other.all_.begin(), other.all_.end());
}

void Diagnostics::sort_by_line_from(std::size_t first) {
  std::stable_sort(all_.begin() + static_cast<std::ptrdiff_t>(first), all_.end(),
                   [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
}

bool Diagnostics::has_errors() const {
  return std::any_of(all_.begin(), all_.end(),
                     [](const Diagnostic& d) { return d.severity == Severity::error; });
}

}  // namespace memora::check
