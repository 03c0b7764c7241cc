#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "review/fsrs.hpp"
#include "review/review_log.hpp"
#include "review/scheduler.hpp"
#include "review/study_day.hpp"
#include "study/collection.hpp"

namespace memora::study {

// A logged review or action applied to a card's state (an undo is not: it takes the state back).
void apply_logged(CardState& state, const Scheduler& scheduler, const LogEntry& entry, long today);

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
    Milliseconds due_time = 0;
    CardId card = 0;
    std::int32_t due_day = 0;
    std::uint32_t digest = 0;
    std::int8_t grade = 0;
    bool has_due_time = false;
  };

  std::vector<CardState> states;      // one per collection card
  std::vector<long> cancelled_lines;  // line numbers of undone reviews, sorted (one log read)
  LogExtent log_extent;               // what the reading saw of the log (the session's own)
  std::vector<std::string> warnings;
  // Cards first reviewed today that are not among the chosen ones: the day's new-card limit
  // counts every card of the collection.
  long other_cards_introduced_today = 0;
  // Read from several logs: every review that counts, in the order applied, for the reports
  // when asked for (with one log they read it again themselves).
  bool merged = false;
  std::vector<Kept> kept_reviews;
  std::string single_log;  // otherwise: the one log read, which the reports read again
};

// `today` is the study day buried cards are set aside for.
History read_history(const Collection& collection, const CardIndex& index,
                     const Scheduler& scheduler, const std::string& log_path, long today);
History read_history(const Collection& collection, const CardIndex& index,
                     const Scheduler& scheduler, const LogSnapshot& log, long today);

// The history of several logs, one a device (merged_history.cpp): each log's undo lines cancel
// reviews and actions of that log; the lines that stay are merged by time (each log's in time
// order, the earlier log by name first where times are equal), a review that two logs hold alike
// (same time, card, grade and answer time, as a sync tool's copy of a log holds) counting once, and
// applied in that order. `own` is the log a session appends to, whose extent the history gives.
// With one log that is not empty, this is read_history of that log. `keep_reviews`: the reviews
// that count are kept for the reports (kept_reviews), which nothing else needs.
History read_history(const Collection& collection, const CardIndex& index,
                     const Scheduler& scheduler, const std::vector<std::string>& log_paths,
                     std::size_t own, long today, bool keep_reviews = false);
// The same of the logs as one reading of each found them.
History read_history(const Collection& collection, const CardIndex& index,
                     const Scheduler& scheduler, const std::vector<LogSnapshot>& logs,
                     std::size_t own, long today);

}  // namespace memora::study
