#include "study/card_states.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "study/other_cards.hpp"
#include "study/stored_state_check.hpp"

namespace memora::study {

namespace {

// What read_history keeps of a review or action line: no name, which it does not need.
struct Review {
  long line_number = 0;
  Milliseconds time = 0;
  double difficulty = 0;  // stored
  double stability = 0;   // stored
  long due_day = 0;
  Milliseconds due_time = 0;
  std::uint32_t digest = 0;
  Grade grade = Grade::again;
  LogEntry::Kind kind = LogEntry::Kind::review;
  bool has_due_time = false;
};

Review review_of(long line_number, const LogEntry& entry) {
  Review review;
  review.line_number = line_number;
  review.time = entry.time;
  review.difficulty = entry.difficulty;
  review.stability = entry.stability;
  review.due_day = entry.due_day;
  review.due_time = entry.due_time;
  review.digest = entry.parameters_digest;
  review.grade = static_cast<Grade>(entry.grade);
  review.kind = entry.kind;
  review.has_due_time = entry.has_due_time;
  return review;
}

void apply_action(CardState& state, const Scheduler& scheduler, const Review& review, long today) {
  switch (review.kind) {
    case LogEntry::Kind::review:
      scheduler.replay(state, review.grade, review.time, scheduler.calendar().day_of(review.time),
                       review.has_due_time, review.due_day, review.due_time);
      break;
    case LogEntry::Kind::suspend:
      state.flags |= CardState::kSuspended;
      break;
    case LogEntry::Kind::unsuspend:
      state.flags &= static_cast<std::uint8_t>(~CardState::kSuspended);
      break;
    case LogEntry::Kind::bury:
      // Set aside until the next study day: a burial of an earlier day is over.
      if (scheduler.calendar().day_of(review.time) == today) state.flags |= CardState::kBuried;
      break;
    case LogEntry::Kind::undo:
      break;
  }
}

void check_stored(const Review& review, const CardState& state, const Scheduler& scheduler,
                  Disagreements& disagreements) {
  // Only a state computed with the weights in use can be compared; the due time is the line's.
  if (review.kind != LogEntry::Kind::review || review.digest != scheduler.digest()) return;
  if (!stored_figure_agrees(review.difficulty, state.difficulty) ||
      !stored_figure_agrees(review.stability, state.stability)) {
    disagreements.add(review.line_number);
  }
}

// Applies the log's lines to the cards' states. The lines come in no order of card, so each one's
// id-table slot, card and state are somewhere in tables of megabytes: a line's slot is asked for
// from memory as it is read, its card and state some lines later, and it is applied some lines
// after that, so that the cache misses overlap with the reading of the lines in between instead
// of following one another. What the applying leaves beside the states (the recent reviews, the
// burials, the other cards) is `reading`'s, so that a later reading of the lines appended can go
// on from it.
class PipelinedApplier {
 public:
  PipelinedApplier(const CardIndex& index, const std::vector<Card>& cards,
                   const Scheduler& scheduler, long today, std::vector<CardState>& states,
                   Reading& reading, Disagreements& disagreements, bool continuing)
      : index_(index),
        cards_(cards),
        scheduler_(scheduler),
        today_(today),
        states_(states),
        reading_(reading),
        disagreements_(disagreements),
        continuing_(continuing),
        recomputed_(cards.size(), false),
        buried_(cards.size(), false) {
    reading_.recent.resize(kRecent);
    for (CardId id : reading_.recomputed) {
      long card = index_.find(id);
      if (card >= 0) recomputed_[static_cast<std::size_t>(card)] = true;
    }
    for (const auto& [card, days] : reading_.burials) buried_[card] = true;
  }

  void add(long line_number, const LogEntry& entry) {
    index_.prefetch(entry.card);
    Pending& pending = ring_[added_++ % kRing];
    pending.id = entry.card;
    pending.review = review_of(line_number, entry);
    if (added_ - prefetched_ > kAhead) {
      // Written out here: in a function of its own, which changes nothing but the cache, the
      // compiler may drop the prefetches as a call without effect.
      long card = index_.home_card(ring_[prefetched_++ % kRing].id);
      if (card >= 0) {
        __builtin_prefetch(&cards_[static_cast<std::size_t>(card)]);
        // A state may straddle two cache lines: both are asked for.
        const auto* state = reinterpret_cast<const char*>(&states_[static_cast<std::size_t>(card)]);
        __builtin_prefetch(state);
        __builtin_prefetch(state + sizeof(CardState) - 1);
      }
    }
    if (prefetched_ - applied_ > kAhead) apply(ring_[applied_++ % kRing]);
  }

  // Applies the lines still on their way.
  void finish() {
    while (applied_ < added_) apply(ring_[applied_++ % kRing]);
    prefetched_ = added_;
  }

  // The cards whose undo reached back past the recent reviews, with that undo's line: their
  // history is computed again afterwards from their own lines.
  const std::unordered_map<CardId, long>& recomputed_cards() const { return recomputed_cards_; }

  // The line numbers of the reviews undone, but for the cards computed again.
  std::vector<long> cancelled_lines() const {
    std::vector<long> lines;
    for (const auto& [line_number, card] : cancelled_) {
      if (!recomputed_[card]) lines.push_back(line_number);
    }
    return lines;
  }

  // Whether a line could not be applied as a reading of the whole log would (continuing only).
  bool failed() const { return failed_; }

 private:
  // Lines between asking for a slot and for the card it names, and between that and applying.
  static constexpr std::size_t kAhead = 8;
  static constexpr std::size_t kRing = 32;  // at least 2 * kAhead + 1
  // The reviews kept with the state before them, for an undo: a session undoes its own grades,
  // so an undo nearly always finds its review among them.
  static constexpr std::size_t kRecent = 1024;

  struct Pending {
    CardId id = 0;
    Review review;
  };

  void apply(const Pending& pending) {
    long card = index_.find(pending.id);
    if (card < 0) {
      // A question no longer in the collection, or not chosen: it counts for the day's limit.
      reading_.others.add(pending.id, pending.review.kind,
                          scheduler_.calendar().day_of(pending.review.time));
      return;
    }
    auto at = static_cast<std::size_t>(card);
    if (recomputed_[at]) {
      // Its lines are all read again in a reading of the whole log; not in a continued one.
      failed_ = failed_ || continuing_;
      return;
    }
    CardState& state = states_[at];
    if (pending.review.kind == LogEntry::Kind::undo) {
      undo(at, pending);
      return;
    }
    Reading::Recent& recent = reading_.recent[reading_.recent_count++ % kRecent];
    if (recent.kind == LogEntry::Kind::review && !reading_.ended_burials.empty()) {
      reading_.ended_burials.erase(recent.line_number);  // no undo reaches it any more
    }
    recent = {static_cast<std::uint32_t>(at), false, pending.review.kind,
              pending.review.line_number, state};
    apply_action(state, scheduler_, pending.review, today_);
    if (pending.review.kind == LogEntry::Kind::bury) {
      reading_.burials[static_cast<std::uint32_t>(at)].push_back(
          static_cast<std::int32_t>(scheduler_.calendar().day_of(pending.review.time)));
      buried_[at] = true;
    } else if (pending.review.kind == LogEntry::Kind::review && buried_[at]) {
      // A review ends the card's burials; its undo brings them back.
      auto found = reading_.burials.find(static_cast<std::uint32_t>(at));
      reading_.ended_burials[pending.review.line_number] = std::move(found->second);
      reading_.burials.erase(found);
      buried_[at] = false;
    }
    check_stored(pending.review, state, scheduler_, disagreements_);
  }

  // Cancels the card's latest review not cancelled yet: the state goes back to what it was
  // before it. When that review is no longer among the recent ones, the card is left to be
  // computed again.
  void undo(std::size_t card, const Pending& pending) {
    std::size_t kept = std::min(reading_.recent_count, kRecent);
    for (std::size_t back = 1; back <= kept; ++back) {
      Reading::Recent& recent = reading_.recent[(reading_.recent_count - back) % kRecent];
      if (recent.card != card || recent.cancelled) continue;
      recent.cancelled = true;
      states_[card] = recent.before;
      cancelled_.emplace_back(recent.line_number, static_cast<std::uint32_t>(card));
      auto key = static_cast<std::uint32_t>(card);
      if (recent.kind == LogEntry::Kind::bury) {
        std::vector<std::int32_t>& days = reading_.burials[key];
        days.pop_back();
        if (days.empty()) {
          reading_.burials.erase(key);
          buried_[card] = false;
        }
      } else if (recent.kind == LogEntry::Kind::review) {
        auto ended = reading_.ended_burials.find(recent.line_number);
        if (ended != reading_.ended_burials.end()) {
          reading_.burials[key] = std::move(ended->second);
          reading_.ended_burials.erase(ended);
          buried_[card] = true;
        }
      }
      return;
    }
    // Even a new card without flags may have actions to cancel beyond the recent lines (a
    // suspension and its unsuspension): computing it again tells.
    if (continuing_) {
      failed_ = true;
      return;
    }
    recomputed_[card] = true;
    recomputed_cards_.emplace(pending.id, pending.review.line_number);
  }

  const CardIndex& index_;
  const std::vector<Card>& cards_;
  const Scheduler& scheduler_;
  long today_;
  std::vector<CardState>& states_;
  Reading& reading_;
  Disagreements& disagreements_;
  bool continuing_;
  bool failed_ = false;
  std::array<Pending, kRing> ring_;
  std::size_t added_ = 0, prefetched_ = 0, applied_ = 0;
  std::vector<std::pair<long, std::uint32_t>> cancelled_;  // line number, card
  std::vector<bool> recomputed_;                           // a bit a card: stays in the cache
  std::vector<bool> buried_;                               // a card with burials standing
  std::unordered_map<CardId, long> recomputed_cards_;
};

// The card id of a log line, read without the rest of the line; nothing for a comment or a line
// without one.
std::optional<CardId> line_card_id(std::string_view line) {
  if (line.empty() || line.front() == '#') return std::nullopt;
  std::size_t tab = line.find('\t');
  if (tab == std::string_view::npos || line.size() - tab - 1 < 16) return std::nullopt;
  return parse_card_id(line.substr(tab + 1, 16));
}

}  // namespace

void apply_logged(CardState& state, const Scheduler& scheduler, const LogEntry& entry, long today) {
  apply_action(state, scheduler, review_of(0, entry), today);
}

CardIndex::CardIndex(const std::vector<Card>& cards) : cards_(cards) {
  std::size_t size = 16;
  while (size < cards.size() * 2) size *= 2;
  slots_.assign(size, 0);
  mask_ = size - 1;
  for (std::size_t i = 0; i < cards.size(); ++i) {
    std::size_t slot = cards[i].id & mask_;
    while (slots_[slot] != 0) slot = (slot + 1) & mask_;
    slots_[slot] = static_cast<std::uint32_t>(i + 1);
  }
}

long CardIndex::find(CardId id) const {
  for (std::size_t slot = id & mask_; slots_[slot] != 0; slot = (slot + 1) & mask_) {
    std::uint32_t card = slots_[slot] - 1;
    if (cards_[card].id == id) return card;
  }
  return -1;
}

void CardIndex::prefetch(CardId id) const {
  __builtin_prefetch(&slots_[id & mask_]);
}

long CardIndex::home_card(CardId id) const {
  return static_cast<long>(slots_[id & mask_]) - 1;
}

namespace {

const std::string& path_of(const std::string& log) {
  return log;
}
const std::string& path_of(const LogSnapshot& log) {
  return log.path;
}

// The log as a path, read from the file, or as the bytes of one reading of it.
template <typename Log>
std::optional<History> read_one_history(const Collection& collection, const CardIndex& index,
                                        const Scheduler& scheduler, const Log& log,
                                        std::size_t which, long today,
                                        std::vector<CardState> states, Reading& reading,
                                        bool continuing) {
  const std::string& log_path = path_of(log);
  History history;
  history.single_log = log_path;
  history.states = std::move(states);
  history.states.resize(collection.cards.size());
  reading.merged = false;
  reading.single = which;
  Reading::Log& read = reading.logs[which];
  std::vector<std::string> line_warnings;
  PipelinedApplier applier(index, collection.cards, scheduler, today, history.states, reading,
                           read.disagreements, continuing);
  history.log_extent = read_log(
      log, [&](long line_number, const LogEntry& entry) { applier.add(line_number, entry); },
      line_warnings);
  applier.finish();
  if (applier.failed()) return std::nullopt;
  history.cancelled_lines = applier.cancelled_lines();
  history.other_cards_introduced_today = reading.others.introduced_on(today);

  const std::unordered_map<CardId, long>& recomputed = applier.recomputed_cards();
  if (!recomputed.empty()) {
    // Only the lines of those cards are parsed again; the first reading reported the others.
    std::unordered_map<CardId, std::vector<Review>> kept;
    LogEntry entry;
    for_each_log_line(log, [&](long line_number, std::string_view line) {
      std::optional<CardId> card = line_card_id(line);
      if (!card || !recomputed.count(*card) || !parse_log_line(line, entry)) return;
      std::vector<Review>& reviews = kept[entry.card];
      if (entry.kind != LogEntry::Kind::undo) {
        reviews.push_back(review_of(line_number, entry));
      } else if (!reviews.empty()) {
        history.cancelled_lines.push_back(reviews.back().line_number);
        reviews.pop_back();
      }
    });
    for (auto& [id, reviews] : kept) {
      auto card = static_cast<std::uint32_t>(index.find(id));
      CardState& state = history.states[card];
      state = CardState{};
      reading.burials.erase(card);
      long checked_up_to = recomputed.at(id);  // the first reading checked the lines before
      for (const Review& review : reviews) {
        apply_action(state, scheduler, review, today);
        if (review.kind == LogEntry::Kind::bury) {
          reading.burials[card].push_back(
              static_cast<std::int32_t>(scheduler.calendar().day_of(review.time)));
        } else if (review.kind == LogEntry::Kind::review) {
          reading.burials.erase(card);
        }
        if (review.line_number > checked_up_to) {
          check_stored(review, state, scheduler, read.disagreements);
        }
      }
    }
    for (const auto& [id, line] : recomputed) reading.recomputed.push_back(id);
  }
  history.cancelled_lines.insert(history.cancelled_lines.end(), reading.cancelled_lines.begin(),
                                 reading.cancelled_lines.end());
  std::sort(history.cancelled_lines.begin(), history.cancelled_lines.end());
  reading.cancelled_lines = history.cancelled_lines;

  read.covered = history.log_extent.whole_lines_size;
  read.lines = history.log_extent.lines;
  history.warnings = read.line_warnings;
  history.warnings.insert(history.warnings.end(), line_warnings.begin(), line_warnings.end());
  if (history.log_extent.unfinished_line) line_warnings.pop_back();  // said again at its end
  read.line_warnings.insert(read.line_warnings.end(), line_warnings.begin(), line_warnings.end());
  if (read.disagreements.count > 0) {
    history.warnings.push_back(read.disagreements.warning(log_path));
  }
  return history;
}

template <typename Log>
History read_alone(const Collection& collection, const CardIndex& index, const Scheduler& scheduler,
                   const Log& log, long today) {
  Reading reading;
  reading.logs.resize(1);
  return *read_one_history(collection, index, scheduler, log, 0, today, {}, reading, false);
}

}  // namespace

void bury_for_day(std::vector<CardState>& states, const Reading& reading, long day) {
  for (const auto& [card, days] : reading.burials) {
    CardState& state = states[card];
    if (std::find(days.begin(), days.end(), day) != days.end()) {
      state.flags |= CardState::kBuried;
    } else {
      state.flags &= static_cast<std::uint8_t>(~CardState::kBuried);
    }
  }
}

std::optional<History> read_single_log(const Collection& collection, const CardIndex& index,
                                       const Scheduler& scheduler, const std::string& log,
                                       std::size_t which, long today, std::vector<CardState> states,
                                       Reading& reading, bool continuing) {
  return read_one_history(collection, index, scheduler, log, which, today, std::move(states),
                          reading, continuing);
}

std::optional<History> read_single_log(const Collection& collection, const CardIndex& index,
                                       const Scheduler& scheduler, const LogSnapshot& log,
                                       std::size_t which, long today, std::vector<CardState> states,
                                       Reading& reading, bool continuing) {
  return read_one_history(collection, index, scheduler, log, which, today, std::move(states),
                          reading, continuing);
}

History read_history(const Collection& collection, const CardIndex& index,
                     const Scheduler& scheduler, const std::string& log_path, long today) {
  return read_alone(collection, index, scheduler, log_path, today);
}

History read_history(const Collection& collection, const CardIndex& index,
                     const Scheduler& scheduler, const LogSnapshot& log, long today) {
  return read_alone(collection, index, scheduler, log, today);
}

}  // namespace memora::study
