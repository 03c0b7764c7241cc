// The history of a collection whose devices keep a log each.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>

#include "study/card_states.hpp"
#include "study/stored_state_check.hpp"

namespace memora::study {

namespace {

// A review line of one log, for a card of the collection.
struct Line {
  Milliseconds time;
  Milliseconds answer_time;
  double difficulty;  // stored
  double stability;   // stored
  std::int32_t line_number;
  std::uint32_t card;
  std::int32_t before;  // the same card's review before it in this log, not cancelled; -1: none
  std::uint8_t grade;
  bool cancelled;
};

bool same_review(const Line& a, const Line& b) {
  return a.time == b.time && a.card == b.card && a.grade == b.grade &&
         a.answer_time == b.answer_time;
}

struct Range {
  std::size_t next, end;
};

// Reads one log's review lines for the collection's cards into lines, applying its undo lines
// to its own reviews; leaves the reviews that stay, in time order (as a rule they are already).
LogExtent read_one(const std::string& path, const CardIndex& index, std::vector<Line>& lines,
                   std::vector<std::int32_t>& latest, std::vector<std::string>& warnings) {
  std::fill(latest.begin(), latest.end(), -1);
  std::size_t first = lines.size();
  LogExtent extent = read_log(
      path,
      [&](long line_number, const LogEntry& entry) {
        long card = index.find(entry.card);
        if (card < 0) return;
        std::int32_t& last = latest[static_cast<std::size_t>(card)];
        if (entry.kind == LogEntry::Kind::undo) {
          if (last < 0) return;
          Line& undone = lines[static_cast<std::size_t>(last)];
          undone.cancelled = true;
          last = undone.before;
          return;
        }
        lines.push_back({entry.time, entry.answer_time, entry.difficulty, entry.stability,
                         static_cast<std::int32_t>(line_number), static_cast<std::uint32_t>(card),
                         last, static_cast<std::uint8_t>(entry.grade), false});
        last = static_cast<std::int32_t>(lines.size() - 1);
      },
      warnings);
  auto begin = lines.begin() + static_cast<std::ptrdiff_t>(first);
  lines.erase(std::remove_if(begin, lines.end(), [](const Line& line) { return line.cancelled; }),
              lines.end());
  begin = lines.begin() + static_cast<std::ptrdiff_t>(first);
  auto earlier = [](const Line& a, const Line& b) { return a.time < b.time; };
  if (!std::is_sorted(begin, lines.end(), earlier)) std::stable_sort(begin, lines.end(), earlier);
  return extent;
}

bool holds_lines(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && status.st_size > 0;
}

}  // namespace

History read_history(const Collection& collection, const CardIndex& index, const Fsrs& fsrs,
                     const StudyCalendar& calendar, const std::vector<std::string>& log_paths,
                     std::size_t own) {
  std::vector<std::size_t> with_lines;
  for (std::size_t i = 0; i < log_paths.size(); ++i) {
    if (holds_lines(log_paths[i])) with_lines.push_back(i);
  }
  if (with_lines.size() <= 1) {
    // One log, or none: its own reading, in the order of its lines.
    std::size_t only = with_lines.empty() ? own : with_lines[0];
    History history = read_history(collection, index, fsrs, calendar, log_paths[only]);
    if (only != own) {
      history.log_extent = LogExtent{};
      struct stat status {};
      if (::stat(log_paths[own].c_str(), &status) == 0) {
        history.log_extent = {true, status.st_dev, status.st_ino, 0};
      }
    }
    return history;
  }

  History history;
  history.merged = true;
  history.states.resize(collection.cards.size());
  std::vector<Line> lines;
  std::vector<Range> ranges;
  std::vector<std::int32_t> latest(collection.cards.size());
  for (std::size_t i = 0; i < log_paths.size(); ++i) {
    std::size_t first = lines.size();
    LogExtent extent = read_one(log_paths[i], index, lines, latest, history.warnings);
    if (i == own) history.log_extent = extent;
    ranges.push_back({first, lines.size()});
  }

  // The merge: the earliest next review of any log, the first such log on equal times. The
  // reviews of one time met so far are kept, each with the logs whose like review it stood for.
  struct Met {
    std::size_t line;
    std::vector<std::size_t> logs;
  };
  std::vector<Met> this_time;
  std::vector<Disagreements> disagreements(log_paths.size());
  history.kept_reviews.reserve(lines.size());
  for (;;) {
    std::size_t from = ranges.size();
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      if (ranges[i].next == ranges[i].end) continue;
      if (from == ranges.size() || lines[ranges[i].next].time < lines[ranges[from].next].time) {
        from = i;
      }
    }
    if (from == ranges.size()) break;
    std::size_t at = ranges[from].next++;
    const Line& line = lines[at];
    if (!this_time.empty() && lines[this_time.front().line].time != line.time) this_time.clear();
    // A like review of another log that no review of this log has stood for yet is this one.
    bool copy = false;
    for (Met& met : this_time) {
      if (!same_review(lines[met.line], line) ||
          std::find(met.logs.begin(), met.logs.end(), from) != met.logs.end()) {
        continue;
      }
      met.logs.push_back(from);
      copy = true;
      break;
    }
    if (copy) continue;
    this_time.push_back({at, {from}});

    CardState& state = history.states[line.card];
    apply_review(state, fsrs, static_cast<Grade>(line.grade), line.time,
                 calendar.day_of(line.time));
    if (!stored_figure_agrees(line.difficulty, state.difficulty) ||
        !stored_figure_agrees(line.stability, state.stability)) {
      disagreements[from].add(line.line_number);
    }
    history.kept_reviews.push_back(
        {line.time, line.answer_time, collection.cards[line.card].id, line.grade});
  }
  for (std::size_t i = 0; i < log_paths.size(); ++i) {
    if (disagreements[i].count > 0) {
      history.warnings.push_back(disagreements[i].warning(log_paths[i]));
    }
  }
  return history;
}

}  // namespace memora::study
