#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "review/fsrs.hpp"
#include "review/review_log.hpp"
#include "review/study_day.hpp"
#include "study/collection.hpp"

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

// Finds cards by id: an open-addressing table of card numbers, at least twice as many slots as
// cards (8 to 16 bytes a card). The ids are well mixed, so their low bits are the slot.
class CardIndex {
 public:
  explicit CardIndex(const std::vector<Card>& cards);
  // The card's index, or -1.
  long find(CardId id) const;
  // Asks the memory for the slot find(id) looks at first, ahead of the call.
  void prefetch(CardId id) const;
  // The card in that slot, or -1 when it is empty: id's card as a rule, not always; what to
  // prefetch before a find.
  long home_card(CardId id) const;

 private:
  const std::vector<Card>& cards_;
  std::vector<std::uint32_t> slots_;  // card index + 1; 0 is an empty slot
  std::size_t mask_ = 0;
};

// Every card's state computed from the log's grades and times (undone reviews left out), and
// what the log holds that does not fit: malformed lines, lines whose stored state differs from
// the computed one.
struct History {
  // A review that counts, of the logs of several devices merged.
  struct Kept {
    Milliseconds time = 0;
    Milliseconds answer_time = 0;
    CardId card = 0;
    int grade = 0;
  };

  std::vector<CardState> states;      // one per collection card
  std::vector<long> cancelled_lines;  // line numbers of undone reviews, sorted (one log read)
  LogExtent log_extent;               // what the reading saw of the log (the session's own)
  std::vector<std::string> warnings;
  // Read from several logs: every review that counts, in the order applied, for the reports
  // (which read the log again themselves when it is one).
  bool merged = false;
  std::vector<Kept> kept_reviews;
  std::string single_log;  // otherwise: the one log read, which the reports read again
};

History read_history(const Collection& collection, const CardIndex& index, const Fsrs& fsrs,
                     const StudyCalendar& calendar, const std::string& log_path);

// The history of several logs, one a device (merged_history.cpp): each log's undo lines cancel
// reviews of that log; the reviews that stay are merged by time (each log's in time order, the
// earlier log by name first where times are equal), a review that two logs hold alike (same time,
// card, grade and answer time, as a sync tool's copy of a log holds) counting once, and applied
// in that order. `own` is the log a session appends to, whose extent the history gives. With one
// log that is not empty, this is read_history of that log.
History read_history(const Collection& collection, const CardIndex& index, const Fsrs& fsrs,
                     const StudyCalendar& calendar, const std::vector<std::string>& log_paths,
                     std::size_t own);

}  // namespace memora::study
