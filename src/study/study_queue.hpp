#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "review/fsrs.hpp"
#include "study/card_states.hpp"

namespace memora::study {

// The cards of one session in the order they are shown: the cards due today or earlier, lowest
// retrievability first; then new cards in file order, as many as the day's limit still allows; a
// card graded Again comes back after a few other cards, or at once when none is left.
class StudyQueue {
 public:
  // How many other cards stand between a card graded Again and its return.
  static constexpr std::size_t kAgainGap = 3;

  enum class Kind : std::uint8_t { due, fresh, again };
  struct Entry {
    std::uint32_t card;
    Kind kind;
  };
  struct Counts {
    long due = 0;
    long fresh = 0;
    long again = 0;
  };

  // new_cards_allowed: the day's limit less the cards first reviewed earlier the same day.
  StudyQueue(const std::vector<CardState>& states, const Fsrs& fsrs, long today,
             long new_cards_allowed);

  std::optional<Entry> current() const;
  // The current card was graded: it leaves the queue, or comes back later after Again.
  void graded(Grade grade);
  // The current card leaves the queue ungraded (its question cannot be shown).
  void skipped();
  // The last grade was undone: its card is current again, as it was before that grade.
  void undone(Entry entry);
  Counts counts() const;

 private:
  std::deque<Entry> order_;
};

// The cards first reviewed on the study day.
long cards_introduced_on(const std::vector<CardState>& states, long day);

}  // namespace memora::study
