#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace memora::study {

// Whether a figure a log line stores agrees with the one computed: the stored figures carry 6
// decimals.
inline bool stored_figure_agrees(double stored, double computed) {
  return std::fabs(stored - computed) <= 1e-6 * std::max(1.0, std::fabs(computed)) + 5e-7;
}

// Review lines of one log whose stored state differs from the computed one: how many, and the
// first five, for one warning.
struct Disagreements {
  static constexpr std::size_t kShown = 5;
  long count = 0;
  std::vector<long> first_lines;  // sorted

  void add(long line_number) {
    ++count;
    auto at = std::lower_bound(first_lines.begin(), first_lines.end(), line_number);
    if (at - first_lines.begin() >= static_cast<std::ptrdiff_t>(kShown)) return;
    first_lines.insert(at, line_number);
    if (first_lines.size() > kShown) first_lines.pop_back();
  }

  // The warning for the log at path; nothing to say when count is 0.
  std::string warning(const std::string& path) const {
    std::string lines;
    for (long line : first_lines) lines += (lines.empty() ? "" : ", ") + std::to_string(line);
    return path + ": " + std::to_string(count) +
           " review line(s) store a difficulty or stability that differs from the one computed "
           "from the grades (line " +
           lines + (count > 5 ? ", ..." : "") + "); the computed state is used";
  }
};

}  // namespace memora::study
