#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "review/review_log.hpp"
#include "review/scheduler.hpp"
#include "review/study_day.hpp"
#include "study/card_states.hpp"
#include "study/collection.hpp"
#include "study/study_queue.hpp"

namespace memora::study {

// What a session needs beyond the cards and the scheduler.
struct SessionRules {
  long new_card_limit = 20;  // a study day, over the whole collection
  // Cards of the collection outside the chosen DATA files first reviewed today.
  long other_cards_introduced_today = 0;
  int leech_lapses = 8;        // a card with this many lapses is a leech
  bool leech_suspend = false;  // and is suspended when a lapse makes it one
};

// One session's cards and grades. Every grade and action is in the log before the next card
// shows, and an undo is a line of its own, so quitting has nothing left to save.
class StudySession {
 public:
  // now: the time every review of the session is given, or nothing for the clock.
  StudySession(const Collection& collection, std::vector<CardState> states,
               const Scheduler& scheduler, LogWriter& log, std::optional<Milliseconds> now,
               const SessionRules& rules);

  std::optional<StudyQueue::Entry> current() const { return current_; }
  StudyQueue::Counts counts() const { return queue_.counts(); }
  // What each grade would give the current card, in minutes (a whole number of days once it
  // leaves its steps): the key shows it, and the grade gives exactly that.
  std::array<long, 4> intervals() const;
  // Saves the grade of the current card and moves on. Failure when the log cannot take it; the
  // card then stays, ungraded.
  void grade(Grade grade, Milliseconds answer_time);
  // Sets the current card aside for good (until unsuspended), or until the next study day.
  void suspend();
  void bury();
  // The current card leaves the session ungraded: its question cannot be shown.
  void skip();
  // Cancels the session's latest review or action not yet undone, and shows its card again.
  enum class Undone { nothing, review, suspension, burial };
  Undone undo();
  // With no card to show, looks again: a step may have ended since.
  void refresh();
  // A notice the screen should show once (a leech suspended, or why it could not be), or empty.
  std::string take_notice();

  bool is_leech(std::uint32_t card) const;
  // The first day after today on which a reviewed card falls due, if any.
  std::optional<long> next_due_day() const;
  // The earliest end of a step still to come, if any.
  std::optional<Milliseconds> next_step_end() const { return queue_.next_step_end(states_); }
  // New cards not shown today because of the day's limit.
  long new_cards_waiting() const;
  long today() const { return today_; }
  Milliseconds time_now() const;
  const Collection& collection() const { return collection_; }
  const CardState& state(std::uint32_t card) const { return states_[card]; }
  // The reviews of the session not undone, and how many of them were Again.
  long reviewed() const;
  long forgotten() const;

 private:
  enum class Action { review, suspend, bury };
  struct Done {
    StudyQueue::Entry entry;
    CardState before;
    Action action;
    Grade grade;
    bool with_previous;  // a leech's suspension, undone with the review that made it one
  };

  void pick();
  void append_action(LogEntry::Kind kind, const Card& card);
  void set_state(std::uint32_t card, const CardState& state);
  void suspend_card(Action action, bool with_previous);

  const Collection& collection_;
  std::vector<CardState> states_;
  const Scheduler& scheduler_;
  LogWriter& log_;
  std::optional<Milliseconds> now_;
  SessionRules rules_;
  long today_;
  StudyQueue queue_;
  DueLoad load_;  // the cards in review due on each day, for the fuzz's load balancing
  std::optional<StudyQueue::Entry> current_;
  std::vector<Done> done_;
  std::string notice_;
};

}  // namespace memora::study
