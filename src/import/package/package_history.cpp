#include "import/package/package_history.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

#include "review/graded_entry.hpp"
#include "review/log_location.hpp"
#include "review/parameter_file.hpp"
#include "review/review_log.hpp"
#include "review/scheduler.hpp"
#include "review/settings.hpp"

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

// The scheduler memora-study schedules the collection with when no option says otherwise: its
// settings file, its parameter file or the defaults, the fuzz on.
study::Scheduler collection_scheduler(const std::string& collection_directory,
                                      std::vector<std::string>& warnings) {
  study::StudySettings settings;
  study::read_settings_file(collection_directory + "/" + study::kSettingsFileName, settings,
                            warnings);
  study::FsrsParameters parameters = study::fsrs_parameters(settings);
  parameters.w = study::collection_parameters(collection_directory).w;
  return study::Scheduler(parameters, settings.scheduler,
                          study::StudyCalendar(settings.day_start_hour));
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
    bool reviewed = card.history && !card.history->reviews.empty();
    if (reviewed || card.suspended) wanted.emplace(card.id, &card);
  }
  if (wanted.empty()) return written;
  const std::vector<ImportedReview> no_reviews;
  study::Scheduler scheduler = collection_scheduler(collection_directory, written.warnings);
  // This machine's own log, the one a study session here appends to, as it is named now. A
  // machine whose id is not made yet gets it (in the state directory), and its log the name the
  // id gives, only once a line is to be added: an import that adds nothing leaves no trace.
  std::string log_path = study::default_log_path(
      collection_directory, study::device_name(std::nullopt, study::StateUse::read_only),
      study::StateUse::read_only);
  // The reviews every log of the collection holds, the cards whose suspension one of them
  // decided, and what the log written to says of each card so far (its reviews and actions,
  // undone ones taken out), for the states to go on from.
  std::set<std::pair<study::CardId, study::Milliseconds>> present;
  std::set<study::CardId> suspension_decided;
  using LinesOfCards = std::unordered_map<study::CardId, std::vector<study::LogEntry>>;
  auto read_lines = [&](const std::string& path, std::vector<std::string>& warnings) {
    LinesOfCards lines_of;
    study::read_log(
        path,
        [&](long, const study::LogEntry& entry) {
          if (wanted.count(entry.card) == 0) return;
          if (entry.kind == study::LogEntry::Kind::review) {
            present.emplace(entry.card, entry.time);
          }
          std::vector<study::LogEntry>& lines = lines_of[entry.card];
          if (entry.kind != study::LogEntry::Kind::undo) {
            lines.push_back(entry);
          } else if (!lines.empty()) {
            lines.pop_back();
          }
        },
        warnings);
    for (const auto& [card, lines] : lines_of) {
      for (const study::LogEntry& line : lines) {
        if (line.kind == study::LogEntry::Kind::suspend ||
            line.kind == study::LogEntry::Kind::unsuspend) {
          suspension_decided.insert(card);
        }
      }
    }
    return lines_of;
  };
  LinesOfCards earlier;
  std::vector<std::string> logs = study::collection_log_paths(collection_directory);
  if (std::find(logs.begin(), logs.end(), log_path) == logs.end()) logs.push_back(log_path);
  for (const std::string& path : logs) {
    LinesOfCards lines_of = read_lines(path, written.warnings);
    if (path == log_path) earlier = std::move(lines_of);
  }
  bool adds_a_line = false;
  for (const CardToRecord& card : cards) {
    if (wanted.count(card.id) == 0) continue;
    adds_a_line = adds_a_line || (card.suspended && suspension_decided.count(card.id) == 0);
    for (const ImportedReview& review : card.history ? card.history->reviews : no_reviews) {
      adds_a_line = adds_a_line || present.count({card.id, review.time}) == 0;
    }
  }
  if (!adds_a_line) {
    for (const CardToRecord& card : cards) {
      if (wanted.count(card.id) > 0 && card.history)
        written.present += card.history->reviews.size();
    }
    return written;
  }
  if (std::string own =
          study::default_log_path(collection_directory, study::device_name(std::nullopt));
      own != log_path) {
    // The id was made just now: the log of its name is the one written to. One of the
    // collection's logs was read already, and says again what it said.
    std::vector<std::string> said_again;
    bool read_already = std::find(logs.begin(), logs.end(), own) != logs.end();
    earlier = read_lines(own, read_already ? said_again : written.warnings);
    log_path = own;
  }
  // The log is opened (and made) only when there is a line to add, never through a link, as a
  // session's log found in the collection is not.
  std::optional<study::LogWriter> writer;
  auto append = [&](const std::string& lines) {
    if (!writer) writer.emplace(log_path, written.warnings, study::LogLinks::refused);
    writer->append(lines);
  };
  const study::StudyCalendar& calendar = scheduler.calendar();
  std::string batch;
  for (const CardToRecord& card : cards) {
    if (wanted.count(card.id) == 0) continue;
    study::CardState state;
    for (const study::LogEntry& entry : earlier[card.id]) {
      if (entry.kind != study::LogEntry::Kind::review) continue;
      scheduler.replay(state, static_cast<study::Grade>(entry.grade), entry.time,
                       calendar.day_of(entry.time), entry.has_due_time, entry.due_day,
                       entry.due_time);
    }
    for (const ImportedReview& review : card.history ? card.history->reviews : no_reviews) {
      if (present.count({card.id, review.time}) > 0) {
        ++written.present;
        continue;
      }
      // The grade's outcome as a study session computes it, without the load balancing that the
      // other cards' due days would give a session; its due time and digest go with it.
      study::Scheduled outcome =
          scheduler.outcomes(state, card.id, review.time, calendar.day_of(review.time),
                             nullptr)[static_cast<std::size_t>(review.grade) - 1];
      state = outcome.state;
      batch += study::log_line(study::graded_entry(scheduler, outcome, card.id, card.data_file_name,
                                                   review.time, review.grade, review.answer_time));
      ++written.added;
    }
    if (card.suspended && suspension_decided.count(card.id) == 0) {
      study::LogEntry entry;
      entry.kind = study::LogEntry::Kind::suspend;
      entry.time = study::current_time();
      entry.card = card.id;
      entry.data_file_name = card.data_file_name;
      batch += study::log_line(entry);
    }
    if (batch.size() >= kBatchBytes) {
      append(batch);
      batch.clear();
    }
  }
  if (!batch.empty()) append(batch);
  return written;
}

}  // namespace memora::import
