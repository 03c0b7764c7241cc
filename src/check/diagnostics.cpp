/*
 * Gathers findings under a per-file limit and turns them into text. error() and warning() both go
 * through add(), which either keeps a finding in all_ or only counts it in left_out_. append()
 * sends another object's kept findings through the same gate and then merges its counts. The
 * totals and shown() read both stores, so findings beyond the limit still show up in the numbers.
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
  text += diagnostic.severity == Severity::error     ? ": error: "
          : diagnostic.severity == Severity::warning ? ": warning: "
                                                     : ": note: ";
  text += diagnostic.message;
  return text;
}

void Diagnostics::error(std::string file, long line, std::string message) {
  add({std::move(file), line, Severity::error, std::move(message)});
}

void Diagnostics::warning(std::string file, long line, std::string message) {
  add({std::move(file), line, Severity::warning, std::move(message)});
}

void Diagnostics::add(Diagnostic diagnostic) {
  // The lookup starts a file's count at zero on its first finding. With the default limit of 100,
  // findings 1 to 100 are kept and the 101st is only counted.
  std::size_t& kept = kept_per_file_[diagnostic.file];
  if (kept < most_per_file_) {
    ++kept;
    all_.push_back(std::move(diagnostic));
    return;
  }
  LeftOut& left_out = left_out_[diagnostic.file];
  // Only errors and warnings get here: shown() puts its notes into a copy, never into all_.
  ++(diagnostic.severity == Severity::error ? left_out.errors : left_out.warnings);
}

void Diagnostics::append(const Diagnostics& other) {
  // This object's own limit applies again: if 60 findings of a file are kept here and 70 more
  // come, 40 of them are kept and 30 counted.
  for (const Diagnostic& diagnostic : other.all_) add(diagnostic);
  for (const auto& [file, counts] : other.left_out_) {
    LeftOut& left_out = left_out_[file];
    left_out.errors += counts.errors;
    left_out.warnings += counts.warnings;
  }
}

void Diagnostics::sort_by_line_from(std::size_t first) {
  std::stable_sort(all_.begin() + static_cast<std::ptrdiff_t>(first), all_.end(),
                   [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
}

std::vector<Diagnostic> Diagnostics::shown() const {
  // Later positions overwrite earlier ones, which leaves each file's last kept finding even when
  // the findings of several files alternate.
  std::map<std::string, std::size_t> last_of_file;
  for (std::size_t i = 0; i < all_.size(); ++i) last_of_file[all_[i].file] = i;
  std::vector<Diagnostic> shown;
  for (std::size_t i = 0; i < all_.size(); ++i) {
    shown.push_back(all_[i]);
    auto left_out = left_out_.find(all_[i].file);
    if (left_out == left_out_.end() || last_of_file[all_[i].file] != i) continue;
    const LeftOut& counts = left_out->second;
    // With 2 errors and 1 warning left out, the note reads "... and 3 more (2 errors, 1 warning)".
    shown.push_back({all_[i].file, 0, Severity::note,
                     "... and " + std::to_string(counts.errors + counts.warnings) + " more (" +
                         std::to_string(counts.errors) +
                         (counts.errors == 1 ? " error, " : " errors, ") +
                         std::to_string(counts.warnings) +
                         (counts.warnings == 1 ? " warning)" : " warnings)")});
  }
  return shown;
}

long Diagnostics::errors() const {
  long errors = 0;
  for (const Diagnostic& d : all_) errors += d.severity == Severity::error ? 1 : 0;
  for (const auto& [file, counts] : left_out_) errors += counts.errors;
  return errors;
}

long Diagnostics::warnings() const {
  long warnings = 0;
  for (const Diagnostic& d : all_) warnings += d.severity == Severity::warning ? 1 : 0;
  for (const auto& [file, counts] : left_out_) warnings += counts.warnings;
  return warnings;
}

}  // namespace memora::check
