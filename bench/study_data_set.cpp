/*
 * Writes the study benchmarks' data: a collection of small numbered decks, then logs of
 * pseudo-random reviews of its cards. The collection has to be on disk first, because the logs
 * take their card ids from reading it back. One pass over the reviews feeds the single log and the
 * device logs, so both hold the same lines.
 */
#include "study_data_set.hpp"

#include <cstdio>
#include <fstream>
#include <random>

#include "review/review_log.hpp"
#include "study/collection.hpp"

namespace memora::bench {

void write_study_collection(const std::filesystem::path& directory) {
  std::filesystem::create_directories(directory);
  std::ofstream index(directory / "index.dat", std::ios::binary);
  index << "bench\r\nscreen height: 24\r\n";
  for (int d = 0; d < kStudyDecks; ++d) {
    char name[32];
    std::snprintf(name, sizeof name, "deck%03d.dat", d);
    index << "#" << (1000 + d) << " " << name << "\r\n";
    std::ofstream deck(directory / name, std::ios::binary);
    for (int q = 1; q <= kStudyCardsPerDeck; ++q) {
      deck << "Q#" << q << "#\r\nquestion " << d << "-" << q << "\r\nA#\r\nanswer\r\n";
    }
  }
}

void write_study_logs(const std::filesystem::path& collection, const std::string& one_log,
                      const std::vector<std::string>& device_logs) {
  // read_collection({}) works from the current directory, so it is switched for the reading and
  // put back before relative log paths are opened.
  std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(collection);
  study::Collection cards = study::read_collection({});
  std::filesystem::current_path(here);
  std::ofstream log;
  if (!one_log.empty()) {
    log.open(one_log, std::ios::binary);
    log << study::log_header();
  }
  std::vector<std::ofstream> devices(device_logs.size());
  for (std::size_t d = 0; d < devices.size(); ++d) {
    devices[d].open(device_logs[d], std::ios::binary);
    devices[d] << study::log_header();
  }
  // The fixed seed and plain remainders, with the card drawn before the grade, give the same
  // reviews on every run.
  std::mt19937_64 random(42);
  study::LogEntry entry;
  entry.data_file_name = "deck000.dat";
  entry.difficulty = 5;
  entry.stability = 10;
  auto write = [&](long i, const std::string& line) {
    if (log.is_open()) log << line;
    // With four devices, reviews 0-49 go to the first, 50-99 to the second, and 200 starts again
    // at the first.
    if (!devices.empty()) devices[static_cast<std::size_t>(i / 50) % devices.size()] << line;
  };
  for (long i = 0; i < kStudyReviews; ++i) {
    entry.time = kStudyStart + i * kStudyReviewSpacing;
    entry.card = cards.cards[random() % cards.cards.size()].id;
    entry.grade = 1 + static_cast<int>(random() % 4);
    entry.due_day = 20500;
    write(i, study::log_line(entry));
    if (i % 200 == 199) {  // now and then a grade undone at once, as a learner presses u
      study::LogEntry undo = entry;
      undo.kind = study::LogEntry::Kind::undo;
      // Passing the same i puts the undo in its review's device log, right after it.
      write(i, study::log_line(undo));
    }
  }
}

}  // namespace memora::bench
