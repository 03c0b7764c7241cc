#pragma once

#include <cstdint>

#include "review/fsrs.hpp"
#include "review/study_day.hpp"

namespace memora::study {

enum class Phase : std::uint8_t { fresh, learning, review, relearning };

// "new", "learning", "review", "relearning".
const char* phase_name(Phase phase);
// The phase a card enters with a grade: a lapse of a card in review relearns, any recall
// reviews.
Phase phase_after(Phase before, Grade grade);

// What the log says of one card.
struct CardState {
  double difficulty = 0;
  double stability = 0;
  Milliseconds last_review = 0;
  std::int32_t last_day = 0;   // study day of the last review
  std::int32_t first_day = 0;  // study day of the first review
  std::uint32_t reviews = 0;
  Phase phase = Phase::fresh;

  bool is_new() const { return reviews == 0; }
};

// Applies one review to a state.
void apply_review(CardState& state, const Fsrs& fsrs, Grade grade, Milliseconds time, long day);
// The day the card falls due (the last review's day plus its interval).
long due_day(const CardState& state, const Fsrs& fsrs);

}  // namespace memora::study
