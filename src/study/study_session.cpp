/*
 * Carries a study session's state: the card states, the queue built from them and the grades that
 * can be undone. Grading and undoing follow the same order: build a log line, append it, and only
 * then change the states, the queue and the undo list, so a failing append leaves them as they
 * were. The queue is built once, for the day on which the session starts.
 */
#include "study/study_session.hpp"

#include "encoding/cp932.hpp"

namespace memora::study {

namespace {

long allowed_new_cards(const std::vector<CardState>& states, long today, long limit) {
  // A limit below the number of cards already introduced today gives 0, not a negative count.
  return std::max(0L, limit - cards_introduced_on(states, today));
}

}  // namespace

// today_ is computed through time_now(), which reads now_, and queue_ reads states_ and today_.
// Members are initialized in the order of their declaration, so the class must declare them in
// that order.
StudySession::StudySession(const Collection& collection, std::vector<CardState> states,
                           const Fsrs& fsrs, const StudyCalendar& calendar, LogWriter& log,
                           std::optional<Milliseconds> now, long new_card_limit)
    : collection_(collection),
      states_(std::move(states)),
      fsrs_(fsrs),
      calendar_(calendar),
      log_(log),
      now_(now),
      today_(calendar.day_of(time_now())),
      queue_(states_, fsrs, today_, allowed_new_cards(states_, today_, new_card_limit)) {}

Milliseconds StudySession::time_now() const {
  return now_ ? *now_ : current_time();
}

std::array<int, 4> StudySession::intervals() const {
  std::array<int, 4> days{};
  std::optional<StudyQueue::Entry> entry = current();
  if (!entry) return days;
  // Each grade is tried on a copy of the state. Again is left at 0, which interval_text shows as
  // "<1d".
  for (int grade = 2; grade <= 4; ++grade) {
    CardState after = states_[entry->card];
    apply_review(after, fsrs_, static_cast<Grade>(grade), 0, today_);
    days[static_cast<std::size_t>(grade - 1)] = fsrs_.interval(after.stability);
  }
  return days;
}

void StudySession::grade(Grade grade, Milliseconds answer_time) {
  std::optional<StudyQueue::Entry> entry = current();
  if (!entry) return;
  Milliseconds time = time_now();
  CardState after = states_[entry->card];
  // The day comes from the time of grading, not from today_, so a review after the next day-start
  // hour counts for the new day.
  apply_review(after, fsrs_, grade, time, calendar_.day_of(time));
  const Card& card = collection_.cards[entry->card];
  LogEntry line;
  line.time = time;
  line.card = card.id;
  line.data_file_name = cp932_to_utf8(collection_.decks[card.deck].data_file_name);
  line.grade = static_cast<int>(grade);
  line.answer_time = std::max<Milliseconds>(answer_time, 0);
  line.difficulty = after.difficulty;
  line.stability = after.stability;
  line.due_day = due_day(after, fsrs_);
  log_.append(log_line(line));  // raises before anything changes when the log cannot take it
  done_.push_back({*entry, states_[entry->card]});
  states_[entry->card] = after;
  queue_.graded(grade);
}

bool StudySession::undo() {
  if (done_.empty()) return false;
  const Done& last = done_.back();
  const Card& card = collection_.cards[last.entry.card];
  LogEntry line;
  line.kind = LogEntry::Kind::undo;
  line.time = time_now();
  line.card = card.id;
  line.data_file_name = cp932_to_utf8(collection_.decks[card.deck].data_file_name);
  log_.append(log_line(line));
  states_[last.entry.card] = last.before;
  queue_.undone(last.entry);
  // Comes at the end, because last refers to the element removed here.
  done_.pop_back();
  return true;
}

std::optional<long> StudySession::next_due_day() const {
  std::optional<long> next;
  for (const CardState& state : states_) {
    if (state.is_new()) continue;
    long due = due_day(state, fsrs_);
    if (due > today_ && (!next || due < *next)) next = due;
  }
  return next;
}

long StudySession::new_cards_waiting() const {
  long fresh = 0;
  for (const CardState& state : states_) fresh += state.is_new() ? 1 : 0;
  // 50 new cards with 20 of them queued leave 30 waiting.
  return fresh - queue_.counts().fresh;
}

}  // namespace memora::study
