/*
 * Carries a session from card to card, keeping the states, the queue, the load per due day and the
 * log in step. Grading, suspending and burying each write to the log first, then record the
 * earlier state in done_, change the state through set_state, update the queue and pick the next
 * card. Undo works back through done_ and logs its own line for each entry it takes back. Because
 * the log comes first, an append that raises leaves that card's state and the queue as they were.
 */
#include "study/study_session.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "encoding/cp932.hpp"
#include "review/graded_entry.hpp"
#include "textfile/failure.hpp"

namespace memora::study {

namespace {

long allowed_new_cards(const std::vector<CardState>& states, long today,
                       const SessionRules& rules) {
  long introduced = cards_introduced_on(states, today) + rules.other_cards_introduced_today;
  // With a limit of 20, 15 cards introduced here and 8 elsewhere, the difference is -3 and no new
  // card is allowed.
  return std::max(0L, rules.new_card_limit - introduced);
}

// Whether the card counts in the load of its due day.
bool loads(const CardState& state) {
  // Cards in their steps are left out because their due is a time and not a day. Buried cards
  // still count.
  return !state.is_new() && !state.in_steps() && !state.suspended();
}

}  // namespace

// today_ is computed through scheduler_ and now_, and queue_ from states_ and today_. Members are
// initialised in the order the class declares them, so those must be declared first. The body
// reads states_, as the parameter has been moved from.
StudySession::StudySession(const Collection& collection, std::vector<CardState> states,
                           const Scheduler& scheduler, LogWriter& log,
                           std::optional<Milliseconds> now, const SessionRules& rules)
    : collection_(collection),
      states_(std::move(states)),
      scheduler_(scheduler),
      log_(log),
      now_(now),
      rules_(rules),
      today_(scheduler.calendar().day_of(time_now())),
      queue_(states_, scheduler.fsrs(), today_, allowed_new_cards(states_, today_, rules)) {
  // Counted by day first: cards share a few hundred days, and the load's ordered map would be
  // searched once a card.
  std::unordered_map<long, long> by_day;
  for (const CardState& state : states_) {
    if (loads(state)) ++by_day[static_cast<long>(state.due)];
  }
  for (const auto& [day, cards] : by_day) load_.add(day, cards);
  pick();
}

Milliseconds StudySession::time_now() const {
  // A session given a fixed time keeps it for every action; otherwise each call reads the clock.
  return now_ ? *now_ : current_time();
}

void StudySession::pick() {
  current_ = queue_.next(states_, time_now());
}

void StudySession::refresh() {
  // A card already on show is kept, even if another card's step has ended meanwhile.
  if (!current_) pick();
}

std::string StudySession::take_notice() {
  return std::exchange(notice_, {});
}

std::array<long, 4> StudySession::intervals() const {
  std::array<long, 4> minutes{};
  if (!current_) return minutes;
  // The day comes from this time and not from today_, which dates from the constructor. grade asks
  // for its outcomes in the same way.
  Milliseconds time = time_now();
  std::array<Scheduled, 4> outcomes =
      scheduler_.outcomes(states_[current_->card], collection_.cards[current_->card].id, time,
                          scheduler_.calendar().day_of(time), &load_);
  for (std::size_t g = 0; g < 4; ++g) minutes[g] = outcomes[g].minutes;
  return minutes;
}

void StudySession::set_state(std::uint32_t card, const CardState& state) {
  // The old day must be released before the state is replaced, since its due is lost after that.
  if (loads(states_[card])) load_.add(states_[card].due, -1);
  states_[card] = state;
  if (loads(state)) load_.add(state.due, 1);
}

void StudySession::grade(Grade grade, Milliseconds answer_time) {
  if (!current_) return;
  StudyQueue::Entry entry = *current_;
  const Card& card = collection_.cards[entry.card];
  Milliseconds time = time_now();
  // A reference into states_, so it holds the old state only until set_state below; the lapses are
  // compared before that call for this reason.
  const CardState& before = states_[entry.card];
  Scheduled outcome = scheduler_.outcomes(before, card.id, time, scheduler_.calendar().day_of(time),
                                          &load_)[static_cast<std::size_t>(grade) - 1];
  // A negative answer time is logged as 0.
  const LogEntry line = graded_entry(scheduler_, outcome, card.id,
                                     cp932_to_utf8(collection_.decks[card.deck].data_file_name),
                                     time, grade, std::max<Milliseconds>(answer_time, 0));
  log_.append(log_line(line));  // raises before anything changes when the log cannot take it
  done_.push_back({entry, before, Action::review, grade, false});
  bool lapsed = outcome.state.lapses > before.lapses;
  set_state(entry.card, outcome.state);
  queue_.remove(entry);
  if (outcome.state.in_steps()) {
    queue_.add_learning(entry.card);
    entry.kind = StudyQueue::Kind::learning;  // where the leech's suspension takes it from
  }
  current_ = entry;  // for the leech's suspension
  // Only a review that adds a lapse suspends a leech, so one that is back in study and answered
  // well stays there.
  if (lapsed && rules_.leech_suspend && is_leech(entry.card)) {
    try {
      suspend_card(Action::suspend, true);
    } catch (const Failure& failure) {
      // The grade is already logged and applied, so a failure here is kept as a notice; raising it
      // would make the grade look refused.
      notice_ = failure.what();
    }
  }
  pick();
}

void StudySession::append_action(LogEntry::Kind kind, const Card& card) {
  LogEntry line;
  line.kind = kind;
  line.time = time_now();
  line.card = card.id;
  line.data_file_name = cp932_to_utf8(collection_.decks[card.deck].data_file_name);
  log_.append(log_line(line));
}

void StudySession::suspend_card(Action action, bool with_previous) {
  StudyQueue::Entry entry = *current_;
  append_action(action == Action::suspend ? LogEntry::Kind::suspend : LogEntry::Kind::bury,
                collection_.cards[entry.card]);
  CardState before = states_[entry.card];
  CardState after = before;
  after.flags |= action == Action::suspend ? CardState::kSuspended : CardState::kBuried;
  // The grade is only a filler for these actions; forgotten checks the action before it looks at
  // the grade.
  done_.push_back({entry, before, action, Grade::again, with_previous});
  set_state(entry.card, after);
  queue_.remove(entry);
}

void StudySession::suspend() {
  if (!current_) return;
  suspend_card(Action::suspend, false);
  pick();
}

void StudySession::bury() {
  if (!current_) return;
  suspend_card(Action::bury, false);
  pick();
}

void StudySession::skip() {
  if (!current_) return;
  // Nothing is logged or added to done_, so undo does not bring back a skipped card.
  queue_.remove(*current_);
  pick();
}

StudySession::Undone StudySession::undo() {
  Undone undone = Undone::nothing;
  // Usually one entry is taken back. A leech's automatic suspension is marked with_previous, so
  // the loop goes on to the review before it, and the result is then Undone::review.
  while (!done_.empty()) {
    const Done last = done_.back();
    append_action(LogEntry::Kind::undo, collection_.cards[last.entry.card]);
    set_state(last.entry.card, last.before);
    queue_.put_back(last.entry);
    // The undone card is shown directly, without pick, which could prefer a card whose step has
    // ended.
    current_ = last.entry;
    done_.pop_back();
    switch (last.action) {
      case Action::review:
        undone = Undone::review;
        break;
      case Action::suspend:
        undone = Undone::suspension;
        break;
      case Action::bury:
        undone = Undone::burial;
        break;
    }
    if (!last.with_previous) break;
  }
  return undone;
}

bool StudySession::is_leech(std::uint32_t card) const {
  // A limit of 0 turns leeches off.
  return rules_.leech_lapses > 0 && states_[card].lapses >= rules_.leech_lapses;
}

std::optional<long> StudySession::next_due_day() const {
  std::optional<long> next;
  for (const CardState& state : states_) {
    // Buried cards are included here, although the queue leaves them out.
    if (state.is_new() || state.suspended()) continue;
    long due = scheduler_.due_day_of(state);
    if (due > today_ && (!next || due < *next)) next = due;
  }
  return next;
}

long StudySession::new_cards_waiting() const {
  long fresh = 0;
  for (const CardState& state : states_) {
    fresh += state.is_new() && !state.suspended() && !state.buried() ? 1 : 0;
  }
  // With 30 new cards that are neither suspended nor buried and 5 of them in the queue, 25 are
  // waiting.
  return fresh - queue_.counts().fresh;
}

long StudySession::reviewed() const {
  // Undo removes its entries from done_, so a review taken back is no longer counted.
  return std::count_if(done_.begin(), done_.end(),
                       [](const Done& done) { return done.action == Action::review; });
}

long StudySession::forgotten() const {
  return std::count_if(done_.begin(), done_.end(), [](const Done& done) {
    return done.action == Action::review && done.grade == Grade::again;
  });
}

}  // namespace memora::study
