/*
 * Copies a scheduling outcome and the review's own facts into one log entry; it schedules nothing,
 * so the outcome must already be the one for this grade.
 */
#include "review/graded_entry.hpp"

#include <utility>

namespace memora::study {

LogEntry graded_entry(const Scheduler& scheduler, const Scheduled& outcome, CardId card,
                      std::string data_file_name, Milliseconds time, Grade grade,
                      Milliseconds answer_time) {
  LogEntry entry;
  entry.time = time;
  entry.card = card;
  entry.data_file_name = std::move(data_file_name);
  entry.grade = static_cast<int>(grade);
  entry.answer_time = answer_time;
  entry.difficulty = outcome.state.difficulty;
  entry.stability = outcome.state.stability;
  entry.due_day = outcome.due_day;
  entry.has_due_time = true;
  entry.due_time = outcome.due_time;
  // Pass the scheduler that produced the outcome, or the state is recorded under another's digest.
  entry.parameters_digest = scheduler.digest();
  return entry;
}

}  // namespace memora::study
