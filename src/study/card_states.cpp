#include "study/card_states.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace memora::study {

namespace {

// The stored figures carry 6 decimals.
bool agrees(double stored, double computed) {
  return std::fabs(stored - computed) <= 1e-6 * std::max(1.0, std::fabs(computed)) + 5e-7;
}

// Review lines whose stored state differs from the computed one: how many, and the first five.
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
};

// What read_history keeps of a review line: no name, which it does not need.
struct Review {
  long line_number = 0;
  Milliseconds time = 0;
  double difficulty = 0;  // stored
  double stability = 0;   // stored
  Grade grade = Grade::again;
};

void check_stored(const Review& review, const CardState& state, Disagreements& disagreements) {
  // The due day is left out: it follows from the stability and the retention asked for, which
  // may differ from run to run.
  if (!agrees(review.difficulty, state.difficulty) ||
      !agrees(review.stability, state.stability)) {
    disagreements.add(review.line_number);
  }
}

// Applies the log's lines to the cards' states in batches. The lines come in no order of card,
// so each one's id-table slot, card and state are somewhere in a table of megabytes: a batch asks
// for all of them first, so that those cache misses overlap instead of following one another.
class BatchedApplier {
 public:
  BatchedApplier(const CardIndex& index, const std::vector<Card>& cards, const Fsrs& fsrs,
                 const StudyCalendar& calendar, std::vector<CardState>& states,
                 Disagreements& disagreements)
      : index_(index),
        cards_(cards),
        fsrs_(fsrs),
        calendar_(calendar),
        states_(states),
        disagreements_(disagreements) {}

  void add(long line_number, const LogEntry& entry) {
    index_.prefetch(entry.card);
    Pending& pending = batch_[size_++];
    pending.id = entry.card;
    pending.undo = entry.kind == LogEntry::Kind::undo;
    pending.review = {line_number, entry.time, entry.difficulty, entry.stability,
                      static_cast<Grade>(entry.grade)};
    if (size_ == kBatch) flush();
  }

  void flush() {
    for (std::size_t i = 0; i < size_; ++i) {
      long card = index_.home_card(batch_[i].id);
      if (card < 0) continue;
      __builtin_prefetch(&cards_[static_cast<std::size_t>(card)]);
      __builtin_prefetch(&states_[static_cast<std::size_t>(card)]);
    }
    for (std::size_t i = 0; i < size_; ++i) apply(batch_[i]);
    size_ = 0;
  }

  // The line of each card's first undo: that card's history is computed again afterwards.
  const std::unordered_map<CardId, long>& first_undo_lines() const { return first_undo_lines_; }

 private:
  static constexpr std::size_t kBatch = 128;

  struct Pending {
    CardId id = 0;
    bool undo = false;
    Review review;
  };

  void apply(const Pending& pending) {
    long card = index_.find(pending.id);
    if (card < 0) return;  // a question no longer in the collection, or not chosen
    if (pending.undo) {
      first_undo_lines_.try_emplace(pending.id, pending.review.line_number);
      return;
    }
    CardState& state = states_[static_cast<std::size_t>(card)];
    apply_review(state, fsrs_, pending.review.grade, pending.review.time,
                 calendar_.day_of(pending.review.time));
    if (first_undo_lines_.empty() || !first_undo_lines_.count(pending.id)) {
      check_stored(pending.review, state, disagreements_);
    }
  }

  const CardIndex& index_;
  const std::vector<Card>& cards_;
  const Fsrs& fsrs_;
  const StudyCalendar& calendar_;
  std::vector<CardState>& states_;
  Disagreements& disagreements_;
  std::array<Pending, kBatch> batch_;
  std::size_t size_ = 0;
  std::unordered_map<CardId, long> first_undo_lines_;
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

const char* phase_name(Phase phase) {
  switch (phase) {
    case Phase::fresh:
      return "new";
    case Phase::learning:
      return "learning";
    case Phase::review:
      return "review";
    case Phase::relearning:
      return "relearning";
  }
  return "new";
}

Phase phase_after(Phase before, Grade grade) {
  if (grade != Grade::again) return Phase::review;
  return before == Phase::review || before == Phase::relearning ? Phase::relearning
                                                                : Phase::learning;
}

void apply_review(CardState& state, const Fsrs& fsrs, Grade grade, Milliseconds time, long day) {
  std::optional<Memory> before;
  if (!state.is_new()) before = Memory{state.difficulty, state.stability};
  Memory after = fsrs.review(before, grade, day - state.last_day);
  state.difficulty = after.difficulty;
  state.stability = after.stability;
  if (state.is_new()) state.first_day = static_cast<std::int32_t>(day);
  state.last_review = time;
  state.last_day = static_cast<std::int32_t>(day);
  state.phase = phase_after(state.phase, grade);
  ++state.reviews;
}

long due_day(const CardState& state, const Fsrs& fsrs) {
  return state.last_day + fsrs.interval(state.stability);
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

History read_history(const Collection& collection, const CardIndex& index, const Fsrs& fsrs,
                     const StudyCalendar& calendar, const std::string& log_path) {
  History history;
  history.states.resize(collection.cards.size());
  Disagreements disagreements;
  // Reviews are applied as they come; a card with an undo in its history is computed again
  // below, from its reviews without the undone ones.
  BatchedApplier applier(index, collection.cards, fsrs, calendar, history.states, disagreements);
  history.log_extent = read_log(
      log_path, [&](long line_number, const LogEntry& entry) { applier.add(line_number, entry); },
      history.warnings);
  applier.flush();
  const std::unordered_map<CardId, long>& first_undo_lines = applier.first_undo_lines();

  if (!first_undo_lines.empty()) {
    // Only the lines of those cards are parsed again; the first reading reported the others.
    std::unordered_map<CardId, std::vector<Review>> kept;
    LogEntry entry;
    for_each_log_line(log_path, [&](long line_number, std::string_view line) {
      std::optional<CardId> card = line_card_id(line);
      if (!card || !first_undo_lines.count(*card) || !parse_log_line(line, entry)) return;
      std::vector<Review>& reviews = kept[entry.card];
      if (entry.kind == LogEntry::Kind::review) {
        reviews.push_back({line_number, entry.time, entry.difficulty, entry.stability,
                           static_cast<Grade>(entry.grade)});
      } else if (!reviews.empty()) {
        history.cancelled_lines.push_back(reviews.back().line_number);
        reviews.pop_back();
      }
    });
    for (auto& [id, reviews] : kept) {
      CardState& state = history.states[static_cast<std::size_t>(index.find(id))];
      state = CardState{};
      long first_undo_line = first_undo_lines.at(id);
      for (const Review& review : reviews) {
        apply_review(state, fsrs, review.grade, review.time, calendar.day_of(review.time));
        // The first reading checked the lines before the card's first undo.
        if (review.line_number > first_undo_line) check_stored(review, state, disagreements);
      }
    }
    std::sort(history.cancelled_lines.begin(), history.cancelled_lines.end());
  }

  if (disagreements.count > 0) {
    std::string lines;
    for (long line : disagreements.first_lines) {
      lines += (lines.empty() ? "" : ", ") + std::to_string(line);
    }
    history.warnings.push_back(log_path + ": " + std::to_string(disagreements.count) +
                               " review line(s) store a difficulty or stability that differs from "
                               "the one computed from the grades (line " +
                               lines + (disagreements.count > 5 ? ", ..." : "") +
                               "); the computed state is used");
  }
  return history;
}

}  // namespace memora::study
