#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "review/scheduler.hpp"
#include "study/card_states.hpp"

namespace memora::study {

// The cards of one session and the one to show next: a card in its learning steps whose time has
// come; else the cards in review due today or earlier, lowest retrievability first; else new
// cards in file order, as many as the day's limit still allows; and when nothing else is left, a
// card whose step ends within the next 20 minutes, at once. Suspended and buried cards are left
// out.
class StudyQueue {
 public:
  // How far ahead a step may end for its card to be shown when nothing else is left.
  static constexpr Milliseconds kLearnAhead = 20 * 60 * 1000;

  enum class Kind : std::uint8_t { due, fresh, learning };
  struct Entry {
    std::uint32_t card;
    Kind kind;
  };
  struct Counts {
    long due = 0;
    long fresh = 0;
    long learning = 0;  // cards in their steps still to come today
  };

  // new_cards_allowed: the day's limit less the cards first reviewed earlier the same day.
  StudyQueue(const std::vector<CardState>& states, const Fsrs& fsrs, long today,
             long new_cards_allowed);

  // The card to show at `now`, by the states' step times.
  std::optional<Entry> next(const std::vector<CardState>& states, Milliseconds now) const;
  // The card leaves the queue (graded, suspended or buried).
  void remove(Entry entry);
  // The card is in its steps: it comes back when its step ends.
  void add_learning(std::uint32_t card);
  // An undone card goes back where it was, first of its kind.
  void put_back(Entry entry);
  Counts counts() const;
  // The earliest end of a step, if a card is in its steps.
  std::optional<Milliseconds> next_step_end(const std::vector<CardState>& states) const;

 private:
  std::deque<std::uint32_t> due_;
  std::deque<std::uint32_t> fresh_;
  std::vector<std::uint32_t> learning_;
};

// The cards first reviewed on the study day.
long cards_introduced_on(const std::vector<CardState>& states, long day);

}  // namespace memora::study
