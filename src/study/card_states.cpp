#include "study/card_states.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace memora::study {

namespace {

// The stored figures carry 6 decimals.
bool agrees(double stored, double computed) {
  return std::fabs(stored - computed) <= 1e-6 * std::max(1.0, std::fabs(computed)) + 5e-7;
}

struct Disagreements {
  long count = 0;
  std::vector<long> first_lines;

  void add(long line_number) {
    if (++count <= 5) first_lines.push_back(line_number);
  }
};

void check_stored(const LogEntry& entry, const CardState& state, long line_number,
                  Disagreements& disagreements) {
  // The due day is left out: it follows from the stability and the retention asked for, which
  // may differ from run to run.
  if (!agrees(entry.difficulty, state.difficulty) || !agrees(entry.stability, state.stability)) {
    disagreements.add(line_number);
  }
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

History read_history(const Collection& collection, const CardIndex& index, const Fsrs& fsrs,
                     const StudyCalendar& calendar, const std::string& log_path) {
  History history;
  history.states.resize(collection.cards.size());
  Disagreements disagreements;
  std::unordered_set<CardId> undone;
  // Reviews are applied as they come; a card with an undo in its history is computed again
  // below, from its reviews without the undone ones.
  read_log(
      log_path,
      [&](long line_number, const LogEntry& entry) {
        long card = index.find(entry.card);
        if (card < 0) return;  // a question no longer in the collection, or not chosen
        if (entry.kind == LogEntry::Kind::undo) {
          undone.insert(entry.card);
          return;
        }
        CardState& state = history.states[static_cast<std::size_t>(card)];
        apply_review(state, fsrs, static_cast<Grade>(entry.grade), entry.time,
                     calendar.day_of(entry.time));
        if (undone.empty() || !undone.count(entry.card)) {
          check_stored(entry, state, line_number, disagreements);
        }
      },
      history.warnings);

  if (!undone.empty()) {
    struct Kept {
      long line_number;
      LogEntry entry;
    };
    std::unordered_map<CardId, std::vector<Kept>> kept;
    std::vector<std::string> ignored;  // reported by the first reading
    read_log(
        log_path,
        [&](long line_number, const LogEntry& entry) {
          if (!undone.count(entry.card)) return;
          std::vector<Kept>& reviews = kept[entry.card];
          if (entry.kind == LogEntry::Kind::review) {
            reviews.push_back({line_number, entry});
          } else if (!reviews.empty()) {
            history.cancelled_lines.push_back(reviews.back().line_number);
            reviews.pop_back();
          }
        },
        ignored);
    for (auto& [id, reviews] : kept) {
      CardState& state = history.states[static_cast<std::size_t>(index.find(id))];
      state = CardState{};
      for (const Kept& review : reviews) {
        apply_review(state, fsrs, static_cast<Grade>(review.entry.grade), review.entry.time,
                     calendar.day_of(review.entry.time));
        check_stored(review.entry, state, review.line_number, disagreements);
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
