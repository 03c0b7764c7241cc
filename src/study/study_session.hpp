#pragma once

#include <array>
#include <optional>
#include <vector>

#include "review/fsrs.hpp"
#include "review/review_log.hpp"
#include "review/study_day.hpp"
#include "study/card_states.hpp"
#include "study/collection.hpp"
#include "study/study_queue.hpp"

namespace memora::study {

// One session's cards and grades. Every grade is in the log before the next card shows, and an
// undo is a line of its own, so quitting has nothing left to save.
class StudySession {
 public:
  // now: the time every review of the session is given, or nothing for the clock.
  StudySession(const Collection& collection, std::vector<CardState> states, const Fsrs& fsrs,
               const StudyCalendar& calendar, LogWriter& log, std::optional<Milliseconds> now,
               long new_card_limit);

  std::optional<StudyQueue::Entry> current() const { return queue_.current(); }
  StudyQueue::Counts counts() const { return queue_.counts(); }
  // The interval each grade would give the current card, in days: 0 for Again, which brings the
  // card back within the session.
  std::array<int, 4> intervals() const;
  // Saves the grade of the current card and moves on. Failure when the log cannot take it; the
  // card then stays, ungraded.
  void grade(Grade grade, Milliseconds answer_time);
  // The current card leaves the session ungraded: its question cannot be shown.
  void skip() { queue_.skipped(); }
  // Cancels the session's last grade not yet undone; false when there is none.
  bool undo();
  bool can_undo() const { return !done_.empty(); }
  // The first day after today on which a reviewed card falls due, if any.
  std::optional<long> next_due_day() const;
  // New cards not shown today because of the day's limit.
  long new_cards_waiting() const;
  long today() const { return today_; }
  const Collection& collection() const { return collection_; }
  const CardState& state(std::uint32_t card) const { return states_[card]; }

 private:
  Milliseconds time_now() const;

  struct Done {
    StudyQueue::Entry entry;
    CardState before;
  };

  const Collection& collection_;
  std::vector<CardState> states_;
  const Fsrs& fsrs_;
  const StudyCalendar& calendar_;
  LogWriter& log_;
  std::optional<Milliseconds> now_;
  long today_;
  StudyQueue queue_;
  std::vector<Done> done_;
};

}  // namespace memora::study
