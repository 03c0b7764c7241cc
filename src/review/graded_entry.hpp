#pragma once

#include <string>

#include "review/card_id.hpp"
#include "review/fsrs.hpp"
#include "review/review_log.hpp"
#include "review/scheduler.hpp"

namespace memora::study {

// The log line a grade writes: the card's state after it, its due day and time as the scheduler
// gave them, and the digest of the parameters they were scheduled with. A study session and an
// import of reviews write the same line for the same grade.
LogEntry graded_entry(const Scheduler& scheduler, const Scheduled& outcome, CardId card,
                      std::string data_file_name, Milliseconds time, Grade grade,
                      Milliseconds answer_time);

}  // namespace memora::study
