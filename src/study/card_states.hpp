#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "review/fsrs.hpp"
#include "review/review_log.hpp"
#include "review/scheduler.hpp"
#include "review/study_day.hpp"
#include "study/collection.hpp"
#include "study/other_cards.hpp"
#include "study/stored_state_check.hpp"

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

// What a reading of the logs leaves beside the cards' states, none of it bound to the study day,
// so that lines appended to the logs afterwards can be applied on top of it as a reading of the
// whole logs would apply them (history_cache.cpp saves it in the state directory).
struct Reading {
  // A recent review or action of one log read alone, with the card's state before it, for an undo.
  struct Recent {
    std::uint32_t card = 0;
    bool cancelled = false;
    LogEntry::Kind kind = LogEntry::Kind::review;
    long line_number = 0;
    CardState before;
  };
  struct Log {
    std::uint64_t covered = 0;               // bytes of whole lines read
    long lines = 0;                          // whole lines read
    std::vector<std::string> line_warnings;  // the malformed lines' (not an unfinished last one's)
    Disagreements disagreements;
  };
  std::vector<Log> logs;  // one a log, in the order of the paths
  bool merged = false;
  std::size_t single = 0;  // not merged: the one log with lines (or the own one), read in order
  // The burials that stand (after the card's last review, not undone), each card's days of them:
  // a card is buried on a day when one of them is of that day.
  std::map<std::uint32_t, std::vector<std::int32_t>> burials;
  OtherCards others;
  // One log read alone: the reviews and actions an undo reaches back to (`recent_count` of them
  // so far, in a ring), the burials a review still in the ring ended (by its line), and the cards
  // whose undo reached further back, computed again from all their lines.
  std::vector<Recent> recent;
  std::size_t recent_count = 0;
  std::map<long, std::vector<std::int32_t>> ended_burials;
  std::vector<CardId> recomputed;
  std::vector<long> cancelled_lines;  // History's
  // Several logs merged: for each card with actions, the time of the latest applied (its reviews'
  // is its state's), which the lines of the card appended must come after.
  std::map<std::uint32_t, Milliseconds> latest_actions;
};

// Whether a card is buried on `day`, by the burials standing: the states of a reading for any
// day, made those of `day`.
void bury_for_day(std::vector<CardState>& states, const Reading& reading, long day);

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
// The same of the logs as one reading of each found them; what the reading leaves, when asked.
History read_history(const Collection& collection, const CardIndex& index,
                     const Scheduler& scheduler, const std::vector<LogSnapshot>& logs,
                     std::size_t own, long today, Reading* reading = nullptr);

// One log read in the order of its lines, the one at `which` of `reading`'s, going on from it when
// `continuing` (nothing when that cannot be done), else from nothing; merged_history.cpp's reading
// of a collection with one log.
std::optional<History> read_single_log(const Collection& collection, const CardIndex& index,
                                       const Scheduler& scheduler, const std::string& log,
                                       std::size_t which, long today, std::vector<CardState> states,
                                       Reading& reading, bool continuing);
std::optional<History> read_single_log(const Collection& collection, const CardIndex& index,
                                       const Scheduler& scheduler, const LogSnapshot& log,
                                       std::size_t which, long today, std::vector<CardState> states,
                                       Reading& reading, bool continuing);

// The history of the logs whose first bytes `reading` and `states` are of, each log's bytes after
// them given by `rest` (its LogSnapshot beginning where the reading ended), `reading` left as a
// reading of the whole logs would leave it. Nothing (and `reading` of no use) when the lines that
// follow cannot be applied on top as a reading of the whole would apply them: another log has
// come to hold lines, an undo takes back a line read before (one log: unless it is among the
// recent ones), a card computed again has more lines, or, of several logs, a card's line comes
// at or before the latest of the card's lines applied (then the order of merging would change).
std::optional<History> continue_history(const Collection& collection, const CardIndex& index,
                                        const Scheduler& scheduler,
                                        const std::vector<LogSnapshot>& rest, std::size_t own,
                                        long today, std::vector<CardState> states,
                                        Reading& reading);

}  // namespace memora::study
