// The history of a collection whose devices keep a log each.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>

#include "study/card_states.hpp"
#include "study/other_cards.hpp"
#include "study/stored_state_check.hpp"

namespace memora::study {

namespace {

// A review or action line of one log, for a card of the collection.
struct Line {
  Milliseconds time;
  Milliseconds answer_time;
  double difficulty;  // stored
  double stability;   // stored
  Milliseconds due_time;
  std::int32_t due_day;
  std::uint32_t digest;
  std::int32_t line_number;
  std::uint32_t card;
  std::int32_t before;  // the same card's line before it in this log, not cancelled; -1: none
  std::uint8_t grade;
  std::uint8_t kind;  // a LogEntry::Kind, in a byte: a line is 64 bytes
  bool has_due_time;
  bool cancelled;

  LogEntry::Kind entry_kind() const { return static_cast<LogEntry::Kind>(kind); }
};

bool same_review(const Line& a, const Line& b) {
  return a.time == b.time && a.card == b.card && a.kind == b.kind && a.grade == b.grade &&
         a.answer_time == b.answer_time;
}

struct Range {
  std::size_t next, end;
};

// Takes one log's lines for the collection's cards into lines, applying its undo lines to its own
// reviews and actions; the lines of other cards go to `others`. The lines come in no order of
// card, so each one's id-table slot is asked for from memory as it is read and its card some
// lines later, and it is taken some lines after that (as read_history's applier does), so that
// the cache misses overlap with the reading.
class LineTaker {
 public:
  LineTaker(const CardIndex& index, const std::vector<Card>& cards, std::vector<Line>& lines,
            std::vector<std::int32_t>& latest, OtherCards& others, const StudyCalendar& calendar,
            bool continuing)
      : index_(index),
        cards_(cards),
        lines_(lines),
        latest_(latest),
        others_(others),
        calendar_(calendar),
        continuing_(continuing) {}

  void add(long line_number, const LogEntry& entry) {
    index_.prefetch(entry.card);
    Pending& pending = ring_[added_++ % kRing];
    pending.id = entry.card;
    pending.line = {entry.time,
                    entry.answer_time,
                    entry.difficulty,
                    entry.stability,
                    entry.due_time,
                    static_cast<std::int32_t>(entry.due_day),
                    entry.parameters_digest,
                    static_cast<std::int32_t>(line_number),
                    0,
                    -1,
                    static_cast<std::uint8_t>(entry.grade),
                    static_cast<std::uint8_t>(entry.kind),
                    entry.has_due_time,
                    false};
    if (added_ - prefetched_ > kAhead) {
      long card = index_.home_card(ring_[prefetched_++ % kRing].id);
      if (card >= 0) {
        __builtin_prefetch(&cards_[static_cast<std::size_t>(card)]);
        __builtin_prefetch(&latest_[static_cast<std::size_t>(card)]);
      }
    }
    if (prefetched_ - taken_ > kAhead) take(ring_[taken_++ % kRing]);
  }

  void finish() {
    while (taken_ < added_) take(ring_[taken_++ % kRing]);
    prefetched_ = added_;
  }

  // Whether the lines taken came in the order of their times, as a device's log has them.
  bool in_time_order() const { return in_time_order_; }
  // Whether a line takes back one read before the lines given (continuing only): an undo of a
  // card whose lines taken here it does not reach, or of a card outside the collection, whose
  // count depends on the order of the logs' undo lines.
  bool failed() const { return failed_; }

 private:
  static constexpr std::size_t kAhead = 8;
  static constexpr std::size_t kRing = 32;  // at least 2 * kAhead + 1

  struct Pending {
    CardId id = 0;
    Line line{};
  };

  void take(const Pending& pending) {
    long card = index_.find(pending.id);
    if (card < 0) {
      failed_ = failed_ || (continuing_ && pending.line.entry_kind() == LogEntry::Kind::undo);
      others_.add(pending.id, pending.line.entry_kind(), calendar_.day_of(pending.line.time));
      return;
    }
    std::int32_t& last = latest_[static_cast<std::size_t>(card)];
    if (pending.line.entry_kind() == LogEntry::Kind::undo) {
      if (last < 0) {
        failed_ = failed_ || continuing_;
        return;
      }
      Line& undone = lines_[static_cast<std::size_t>(last)];
      undone.cancelled = true;
      last = undone.before;
      return;
    }
    in_time_order_ = in_time_order_ && pending.line.time >= latest_time_;
    latest_time_ = pending.line.time;
    lines_.push_back(pending.line);
    lines_.back().card = static_cast<std::uint32_t>(card);
    lines_.back().before = last;
    last = static_cast<std::int32_t>(lines_.size() - 1);
  }

  const CardIndex& index_;
  const std::vector<Card>& cards_;
  std::vector<Line>& lines_;
  std::vector<std::int32_t>& latest_;
  OtherCards& others_;
  const StudyCalendar& calendar_;
  bool continuing_;
  std::array<Pending, kRing> ring_;
  std::size_t added_ = 0, prefetched_ = 0, taken_ = 0;
  Milliseconds latest_time_ = INT64_MIN;
  bool in_time_order_ = true;
  bool failed_ = false;
};

// Reads one log's lines for the collection's cards into lines, applying its undo lines to its
// own lines, which are then marked cancelled (and left, so as not to move the rest); leaves them
// in time order (as a rule they are already); false when the lines cannot be taken on top of
// those read before (continuing).
template <typename Log>
bool read_one(const Log& log, const CardIndex& index, const std::vector<Card>& cards,
              std::vector<Line>& lines, std::vector<std::int32_t>& latest, OtherCards& others,
              const StudyCalendar& calendar, bool continuing, LogExtent& extent,
              std::vector<std::string>& warnings) {
  std::fill(latest.begin(), latest.end(), -1);
  std::size_t first = lines.size();
  LineTaker taker(index, cards, lines, latest, others, calendar, continuing);
  extent = read_log(
      log, [&](long line_number, const LogEntry& entry) { taker.add(line_number, entry); },
      warnings);
  taker.finish();
  if (!taker.in_time_order()) {
    std::stable_sort(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end(),
                     [](const Line& a, const Line& b) { return a.time < b.time; });
  }
  return !taker.failed();
}

// The log a line was read from.
std::size_t line_log(const std::vector<Range>& ranges, std::size_t line) {
  std::size_t log = 0;
  while (line >= ranges[log].end) ++log;
  return log;
}

// The log's size in bytes; 0 when there is none.
std::uint64_t size_of(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
}
// The size a log's bytes held had when it was opened, or 1 for one that has grown since from
// nothing (only whether they are none is told for sure).
std::uint64_t size_of(const LogSnapshot& log) {
  return log.arrived(0).empty() ? 0 : std::max<std::uint64_t>(log.size_hint - log.start, 1);
}

// The extent of a log whose lines are not read: the file it is, with no lines counted.
LogExtent file_of(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return {};
  return {true, status.st_dev, status.st_ino, 0};
}
LogExtent file_of(const LogSnapshot& log) {
  return {log.exists, log.device, log.inode, 0};
}

const std::string& path_of(const std::string& path) {
  return path;
}
const std::string& path_of(const LogSnapshot& log) {
  return log.path;
}

// The logs as paths, read from the files, or as the bytes of one reading of each; going on from
// `reading` when `continuing` (each log's bytes after those it was of), else from nothing.
template <typename Log>
std::optional<History> read_logs_history(const Collection& collection, const CardIndex& index,
                                         const Scheduler& scheduler,
                                         const std::vector<Log>& log_paths, std::size_t own,
                                         long today, bool keep_reviews,
                                         std::vector<CardState> states, Reading& reading,
                                         bool continuing) {
  if (!continuing) reading = Reading{};
  reading.logs.resize(log_paths.size());
  std::vector<std::size_t> with_lines;
  std::uint64_t bytes = 0;
  for (std::size_t i = 0; i < log_paths.size(); ++i) {
    std::uint64_t size = size_of(log_paths[i]);
    if (size > 0 || reading.logs[i].covered > 0) with_lines.push_back(i);
    bytes += size;
  }
  if (with_lines.size() <= 1) {
    // One log, or none: its own reading, in the order of its lines.
    std::size_t only = with_lines.empty() ? own : with_lines[0];
    if (continuing && (reading.merged || reading.single != only)) return std::nullopt;
    std::optional<History> history =
        read_single_log(collection, index, scheduler, log_paths[only], only, today,
                        std::move(states), reading, continuing);
    if (history && only != own) history->log_extent = file_of(log_paths[own]);
    return history;
  }
  if (continuing && !reading.merged) return std::nullopt;
  reading.merged = true;

  History history;
  history.merged = true;
  history.states = std::move(states);
  history.states.resize(collection.cards.size());
  std::vector<Line> lines;
  lines.reserve(static_cast<std::size_t>(bytes / 64));  // a review line has some 70 bytes
  std::vector<Range> ranges;
  std::vector<std::int32_t> latest(collection.cards.size());
  for (std::size_t i = 0; i < log_paths.size(); ++i) {
    std::size_t first = lines.size();
    LogExtent extent;
    std::vector<std::string> warnings;
    if (!read_one(log_paths[i], index, collection.cards, lines, latest, reading.others,
                  scheduler.calendar(), continuing, extent, warnings)) {
      return std::nullopt;
    }
    if (i == own) history.log_extent = extent;
    ranges.push_back({first, lines.size()});
    Reading::Log& read = reading.logs[i];
    history.warnings.insert(history.warnings.end(), read.line_warnings.begin(),
                            read.line_warnings.end());
    history.warnings.insert(history.warnings.end(), warnings.begin(), warnings.end());
    if (extent.unfinished_line) warnings.pop_back();  // said again at the log's end
    read.line_warnings.insert(read.line_warnings.end(), warnings.begin(), warnings.end());
    read.covered = extent.whole_lines_size;
    read.lines = extent.lines;
  }
  // A card's line at or before the latest of its lines applied would merge before that one, or be
  // taken for a copy of it: the cards' states follow the order of their own lines alone.
  for (std::size_t i = 0; continuing && i < lines.size(); ++i) {
    const CardState& state = history.states[lines[i].card];
    auto action = reading.latest_actions.find(lines[i].card);
    if ((state.reviews > 0 && lines[i].time <= state.last_review) ||
        (action != reading.latest_actions.end() && lines[i].time <= action->second)) {
      return std::nullopt;
    }
  }
  history.other_cards_introduced_today = reading.others.introduced_on(today);

  // The merge: the earliest next review of any log, the first such log on equal times. The
  // reviews of one time met so far are kept, each with the logs whose like review it stood for.
  struct Met {
    std::size_t line;
    std::uint64_t first_logs = 0;         // a bit for each of the first 64 logs
    std::vector<std::size_t> later_logs;  // the others, which need memory of their own

    bool stands_for(std::size_t log) const {
      return log < 64 ? (first_logs >> log) & 1
                      : std::find(later_logs.begin(), later_logs.end(), log) != later_logs.end();
    }
    void add(std::size_t log) {
      if (log < 64) {
        first_logs |= std::uint64_t{1} << log;
      } else {
        later_logs.push_back(log);
      }
    }
  };
  std::vector<Met> this_time;
  std::vector<std::uint32_t> order;  // the lines that count, in the order they are applied
  order.reserve(lines.size());
  for (;;) {
    std::size_t from = ranges.size();
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      if (ranges[i].next == ranges[i].end) continue;
      if (from == ranges.size() || lines[ranges[i].next].time < lines[ranges[from].next].time) {
        from = i;
      }
    }
    if (from == ranges.size()) break;
    // That log goes on while its reviews come before every other log's next one (or at its time,
    // for a log after it): a device's reviews come in runs, taken without looking again.
    constexpr Milliseconds kNever = INT64_MAX;
    Milliseconds before = kNever, up_to = kNever;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      if (i == from || ranges[i].next == ranges[i].end) continue;
      Milliseconds time = lines[ranges[i].next].time;
      if (i < from) before = std::min(before, time);
      if (i > from) up_to = std::min(up_to, time);
    }
    Range& range = ranges[from];
    do {
      std::size_t at = range.next++;
      const Line& line = lines[at];
      if (line.cancelled) continue;
      if (!this_time.empty() && lines[this_time.front().line].time != line.time) {
        this_time.clear();
      }
      // A like review of another log that no review of this log has stood for yet is this one.
      bool copy = false;
      for (Met& met : this_time) {
        if (!same_review(lines[met.line], line) || met.stands_for(from)) continue;
        met.add(from);
        copy = true;
        break;
      }
      if (copy) continue;
      this_time.push_back({at, 0, {}});
      this_time.back().add(from);
      order.push_back(static_cast<std::uint32_t>(at));
    } while (range.next != range.end && lines[range.next].time < before &&
             lines[range.next].time <= up_to);
  }

  // The lines applied in that order, each card's state asked for from memory some lines ahead
  // of its turn. Only a review's stored state computed with the weights in use is compared.
  constexpr std::size_t kAhead = 8;
  std::vector<bool> buried(collection.cards.size(), false);
  for (const auto& [card, days] : reading.burials) buried[card] = true;
  if (keep_reviews) history.kept_reviews.reserve(order.size());
  LogEntry entry;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i + kAhead < order.size()) {
      const auto* ahead =
          reinterpret_cast<const char*>(&history.states[lines[order[i + kAhead]].card]);
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + sizeof(CardState) - 1);
      __builtin_prefetch(&collection.cards[lines[order[i + kAhead]].card]);
    }
    const Line& line = lines[order[i]];
    entry.kind = line.entry_kind();
    entry.time = line.time;
    entry.grade = line.grade;
    entry.answer_time = line.answer_time;
    entry.due_day = line.due_day;
    entry.has_due_time = line.has_due_time;
    entry.due_time = line.due_time;
    entry.parameters_digest = line.digest;
    CardState& state = history.states[line.card];
    apply_logged(state, scheduler, entry, today);
    if (line.entry_kind() != LogEntry::Kind::review) {
      Milliseconds& latest = reading.latest_actions.try_emplace(line.card, line.time).first->second;
      latest = std::max(latest, line.time);
    }
    if (line.entry_kind() == LogEntry::Kind::bury) {
      reading.burials[line.card].push_back(
          static_cast<std::int32_t>(scheduler.calendar().day_of(line.time)));
      buried[line.card] = true;
    }
    if (line.entry_kind() != LogEntry::Kind::review) continue;
    if (buried[line.card]) {
      reading.burials.erase(line.card);  // a review ends the card's burials
      buried[line.card] = false;
    }
    if (line.digest == scheduler.digest() &&
        (!stored_figure_agrees(line.difficulty, state.difficulty) ||
         !stored_figure_agrees(line.stability, state.stability))) {
      reading.logs[line_log(ranges, order[i])].disagreements.add(line.line_number);
    }
    if (keep_reviews) {
      history.kept_reviews.push_back({line.time, line.answer_time, line.due_time,
                                      collection.cards[line.card].id, line.due_day, line.digest,
                                      static_cast<std::int8_t>(line.grade), line.has_due_time});
    }
  }
  for (std::size_t i = 0; i < log_paths.size(); ++i) {
    const Disagreements& disagreements = reading.logs[i].disagreements;
    if (disagreements.count > 0) {
      history.warnings.push_back(disagreements.warning(path_of(log_paths[i])));
    }
  }
  return history;
}

}  // namespace

History read_history(const Collection& collection, const CardIndex& index,
                     const Scheduler& scheduler, const std::vector<std::string>& log_paths,
                     std::size_t own, long today, bool keep_reviews) {
  Reading reading;
  return *read_logs_history(collection, index, scheduler, log_paths, own, today, keep_reviews, {},
                            reading, false);
}

History read_history(const Collection& collection, const CardIndex& index,
                     const Scheduler& scheduler, const std::vector<LogSnapshot>& logs,
                     std::size_t own, long today, Reading* reading) {
  Reading own_reading;
  return *read_logs_history(collection, index, scheduler, logs, own, today, false, {},
                            reading ? *reading : own_reading, false);
}

std::optional<History> continue_history(const Collection& collection, const CardIndex& index,
                                        const Scheduler& scheduler,
                                        const std::vector<LogSnapshot>& rest, std::size_t own,
                                        long today, std::vector<CardState> states,
                                        Reading& reading) {
  if (reading.logs.size() != rest.size()) return std::nullopt;
  std::optional<History> history = read_logs_history(collection, index, scheduler, rest, own, today,
                                                     false, std::move(states), reading, true);
  // The states before were of the day they were saved on, a burial's flag with them (the state an
  // undo puts back too): each card buried then or now has its burials standing.
  if (history) bury_for_day(history->states, reading, today);
  return history;
}

}  // namespace memora::study
