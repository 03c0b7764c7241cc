#include "import/package/package_history.hpp"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <utility>

#include "review/log_location.hpp"
#include "review/review_log.hpp"
#include "review/scheduler.hpp"

namespace memora::import {

namespace {

constexpr int kManual = 4;
constexpr int kFiltered = 3;
constexpr int kLearning = 0;

// A batch of log lines is written at once when it reaches this size.
constexpr std::size_t kBatchBytes = 1 << 20;

// A manual row that set the card back to new: no grade, no interval.
bool is_reset(const PackageReview& row) {
  return row.ease == 0 && row.interval == 0 && row.type == kManual;
}

}  // namespace

CardHistory card_history(const std::vector<PackageReview>& rows, int card_type) {
  CardHistory history;
  std::size_t start = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (is_reset(rows[i])) start = i + 1;
  }
  history.left_out = start;
  bool first = true;
  for (std::size_t i = start; i < rows.size(); ++i) {
    const PackageReview& row = rows[i];
    bool cram = row.type == kFiltered && row.factor == 0;
    if (row.ease < 1 || row.ease > 4 || cram) {
      ++history.left_out;
      continue;
    }
    if (first) history.incomplete = row.type != kLearning;
    first = false;
    history.reviews.push_back(
        {row.time, static_cast<study::Grade>(row.ease), std::max<std::int64_t>(0, row.answer_ms)});
  }
  // A card that was studied and has no review left counts as incomplete, unless a reset made it
  // new again.
  if (history.reviews.empty() && card_type != 0 && start == 0) history.incomplete = true;
  return history;
}

HistoryWritten write_history(const std::string& collection_directory,
                             const std::vector<CardToRecord>& cards) {
  HistoryWritten written;
  std::unordered_map<study::CardId, const CardToRecord*> wanted;
  for (const CardToRecord& card : cards) {
    if (!card.history->reviews.empty()) wanted.emplace(card.id, &card);
  }
  if (wanted.empty()) return written;
  std::string log_path = study::default_log_path(collection_directory);
  // The reviews every log of the collection holds, and what the log written to says of each
  // card so far (its reviews and actions, undone ones taken out), for the states to go on from.
  std::set<std::pair<study::CardId, study::Milliseconds>> present;
  std::unordered_map<study::CardId, std::vector<study::LogEntry>> earlier;
  std::vector<std::string> logs = study::collection_log_paths(collection_directory);
  if (std::find(logs.begin(), logs.end(), log_path) == logs.end()) logs.push_back(log_path);
  for (const std::string& path : logs) {
    bool written_to = path == log_path;
    study::read_log(
        path,
        [&](long, const study::LogEntry& entry) {
          if (wanted.count(entry.card) == 0) return;
          if (entry.kind == study::LogEntry::Kind::review) {
            present.emplace(entry.card, entry.time);
          }
          if (!written_to) return;
          std::vector<study::LogEntry>& lines = earlier[entry.card];
          if (entry.kind != study::LogEntry::Kind::undo) {
            lines.push_back(entry);
          } else if (!lines.empty()) {
            lines.pop_back();
          }
        },
        written.warnings);
  }
  study::LogWriter writer(log_path, written.warnings);
  study::Scheduler scheduler(study::FsrsParameters{}, study::SchedulerSettings{},
                             study::StudyCalendar{});
  const study::StudyCalendar& calendar = scheduler.calendar();
  std::string batch;
  for (const CardToRecord& card : cards) {
    if (card.history->reviews.empty()) continue;
    study::CardState state;
    for (const study::LogEntry& entry : earlier[card.id]) {
      if (entry.kind != study::LogEntry::Kind::review) continue;
      scheduler.replay(state, static_cast<study::Grade>(entry.grade), entry.time,
                       calendar.day_of(entry.time), entry.has_due_time, entry.due_day,
                       entry.due_time);
    }
    for (const ImportedReview& review : card.history->reviews) {
      if (present.count({card.id, review.time}) > 0) {
        ++written.present;
        continue;
      }
      // Written without a due time of its own: replayed as such a line is.
      scheduler.replay(state, review.grade, review.time, calendar.day_of(review.time), false, 0, 0);
      study::LogEntry entry;
      entry.time = review.time;
      entry.card = card.id;
      entry.data_file_name = card.data_file_name;
      entry.grade = static_cast<int>(review.grade);
      entry.answer_time = review.answer_time;
      entry.difficulty = state.difficulty;
      entry.stability = state.stability;
      entry.due_day = scheduler.due_day_of(state);
      batch += study::log_line(entry);
      ++written.added;
    }
    if (batch.size() >= kBatchBytes) {
      writer.append(batch);
      batch.clear();
    }
  }
  if (!batch.empty()) writer.append(batch);
  return written;
}

}  // namespace memora::import
