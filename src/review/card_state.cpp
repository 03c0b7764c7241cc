/*
 * Folds a card's reviews into its state one at a time: each grade sends the old difficulty and
 * stability through Fsrs, and the result replaces them. The due day is not stored but worked out
 * from the last day and current stability.
 */
#include "review/card_state.hpp"

namespace memora::study {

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
  // last_day must still hold the previous review's day here; set earlier, the elapsed days would
  // be 0.
  Memory after = fsrs.review(before, grade, day - state.last_day);
  state.difficulty = after.difficulty;
  state.stability = after.stability;
  // Has to come before the count goes up, since is_new() reads it.
  if (state.is_new()) state.first_day = static_cast<std::int32_t>(day);
  state.last_review = time;
  state.last_day = static_cast<std::int32_t>(day);
  state.phase = phase_after(state.phase, grade);
  ++state.reviews;
}

long due_day(const CardState& state, const Fsrs& fsrs) {
  return state.last_day + fsrs.interval(state.stability);
}

}  // namespace memora::study
