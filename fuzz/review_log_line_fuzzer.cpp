// Fuzzes the review log's line reader: every line of the input through its fast reading of the
// form the log writes and through its general one, which must agree wherever the fast one takes
// a line; and every entry read written again, which must read back to the same line, by the fast
// reading (for a review) when its numbers are in the form and range the writer's lines have.

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.hpp"
#include "review/review_log.hpp"

namespace memora::fuzzing {
namespace {

using study::LogEntry;

bool same_entry(const LogEntry& a, const LogEntry& b) {
  if (a.kind != b.kind || a.time != b.time || a.card != b.card ||
      a.data_file_name != b.data_file_name) {
    return false;
  }
  return a.kind != LogEntry::Kind::review ||
         (a.grade == b.grade && a.answer_time == b.answer_time && a.difficulty == b.difficulty &&
          a.stability == b.stability && a.due_day == b.due_day &&
          a.has_due_time == b.has_due_time && a.due_time == b.due_time &&
          a.parameters_digest == b.parameters_digest);
}

// Whether the writer's line for the entry has every number in the fast reading's form: times of
// up to 18 digits (a due time among them), figures of up to 12 whole digits, a due day with a
// four-digit year.
bool in_the_written_range(const LogEntry& entry) {
  constexpr double kTwelveDigits = 999999999999.0;
  constexpr study::Milliseconds kEighteenDigits = 1000000000000000000;
  bool numbers = entry.time >= 0 && entry.time < kEighteenDigits &&
                 (!entry.has_due_time || (entry.due_time >= 0 && entry.due_time < kEighteenDigits));
  if (entry.kind != LogEntry::Kind::review) return numbers;
  return numbers && entry.answer_time < kEighteenDigits && !std::signbit(entry.difficulty) &&
         entry.difficulty < kTwelveDigits && !std::signbit(entry.stability) &&
         entry.stability < kTwelveDigits && entry.due_day >= study::days_from_civil(0, 1, 1) &&
         entry.due_day <= study::days_from_civil(9999, 12, 31);
}

void check_line(std::string_view line) {
  LogEntry fast, general;
  bool fast_taken = study::parse_written_form(line, fast);
  bool general_taken = study::parse_general_form(line, general);
  if (fast_taken) {
    require(general_taken, "the fast reading takes a line the general one refuses");
    require(same_entry(fast, general), "the fast and the general reading give different entries");
  }
  if (!general_taken) return;
  std::string written = study::log_line(general);
  require(!written.empty() && written.back() == '\n' && written.find('\n') == written.size() - 1 &&
              written.size() < study::kLongestLogLine,
          "a written line holds a line end inside or is longer than the longest line");
  std::string_view body(written.data(), written.size() - 1);
  LogEntry again;
  bool read_back = study::parse_log_line(body, again);
  if (!in_the_written_range(general)) return;
  require(read_back, "a written line does not read back");
  require(study::log_line(again) == written, "a written line reads back to another line");
  LogEntry fast_again;  // the fast reading is for reviews, the lines a log is made of
  require(general.kind != LogEntry::Kind::review ||
              (study::parse_written_form(body, fast_again) && same_entry(fast_again, again)),
          "the fast reading does not take a review line the writer wrote");
}

}  // namespace
}  // namespace memora::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  while (start <= input.size()) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    memora::fuzzing::check_line(input.substr(start, end - start));
    start = end + 1;
  }
  return 0;
}
