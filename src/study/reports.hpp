#pragma once

#include <ostream>
#include <string>

#include "review/fsrs.hpp"
#include "review/scheduler.hpp"
#include "review/study_day.hpp"
#include "study/card_states.hpp"
#include "study/collection.hpp"

namespace memora::study {

// A header line beginning with "#", then one tab-separated line per card: id, DATA file,
// question number (its place in the file), state (its phase, or "suspended" or "buried"),
// difficulty, stability, last review (UTC) or "-", due day (the time, UTC, in its steps) or "-",
// retrievability now, lapses, and the question's first line with text (controls as their pictures,
// cut to 40 columns).
void write_card_list(std::ostream& out, const Collection& collection, const History& history,
                     const Scheduler& scheduler, long today);

// The counts, the true retention of the last 30 days, bar charts of the reviews a day in the
// last 30 days and the cards due on each of the next 30, the ten hardest cards (highest
// difficulty, then most lapses) and the leeches.
void write_statistics(std::ostream& out, const Collection& collection, const History& history,
                      const Scheduler& scheduler, const std::string& log_path, long today,
                      int leech_lapses);

// The log as the FSRS optimizers read it (card_id,review_time,review_rating,review_state,
// review_duration), undone reviews left out. The card id is the 64-bit id as a signed integer.
// Returns the number of reviews written.
long export_review_log(std::ostream& out, const CardIndex& index, const History& history,
                       const Scheduler& scheduler, const std::string& log_path);

}  // namespace memora::study
