// memora-study's start-up to the first card on 100,000 cards with a log of 1,000,000 reviews,
// and a grade to the next card. Goals: start-up at most 300 ms and at most 100 bytes a card
// beyond the card's text; a grade at most 2 ms plus the fdatasync; the same reviews in the logs
// of four devices read in at most 1.2 times the time of one log.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "review/log_location.hpp"
#include "review/review_log.hpp"
#include "study/card_states.hpp"
#include "study/collection.hpp"
#include "study/study_queue.hpp"
#include "study/study_session.hpp"

namespace memora::study {

namespace {

constexpr int kDecks = 100;
constexpr int kCardsPerDeck = 1000;
constexpr long kReviews = 1000000;
constexpr Milliseconds kStart = 1767225600000;  // 2026-01-01

constexpr int kDevices = 4;

std::string device_log_path(int device) {
  return "devices/memora-study.device" + std::to_string(device) + ".log";
}

// Where the data set was made, for the exit handler that removes it: that handler is registered
// while the data set's own static is being made, so it runs after that static is destroyed.
std::filesystem::path made_directory;

// A collection of 100 DATA files of 1,000 questions and a log of 1,000,000 reviews of them, one
// in 200 of them undone, made once in a directory of its own, which becomes the current directory.
const std::filesystem::path& study_data_set() {
  static const std::filesystem::path directory = [] {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("memora-study-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    std::filesystem::current_path(path);
    std::ofstream index("index.dat", std::ios::binary);
    index << "bench\r\nscreen height: 24\r\n";
    for (int d = 0; d < kDecks; ++d) {
      char name[32];
      std::snprintf(name, sizeof name, "deck%03d.dat", d);
      index << "#" << (1000 + d) << " " << name << "\r\n";
      std::ofstream deck(name, std::ios::binary);
      for (int q = 1; q <= kCardsPerDeck; ++q) {
        deck << "Q#" << q << "#\r\nquestion " << d << "-" << q << "\r\nA#\r\nanswer\r\n";
      }
    }
    index.close();
    Collection collection = read_collection({});
    std::ofstream log(kLogFileName, std::ios::binary);
    log << log_header();
    // The same reviews as four devices' logs, the devices taking turns.
    std::ofstream device_logs[kDevices];
    std::filesystem::create_directories("devices");
    for (int d = 0; d < kDevices; ++d) {
      device_logs[d].open(device_log_path(d), std::ios::binary);
      device_logs[d] << log_header();
    }
    std::mt19937_64 random(42);
    LogEntry entry;
    entry.data_file_name = "deck000.dat";
    entry.difficulty = 5;
    entry.stability = 10;
    for (long i = 0; i < kReviews; ++i) {
      entry.time = kStart + i * 20000;  // one review every 20 s: about 230 days
      entry.card = collection.cards[random() % collection.cards.size()].id;
      entry.grade = 1 + static_cast<int>(random() % 4);
      entry.due_day = 20500;
      std::ofstream& device_log = device_logs[(i / 50) % kDevices];
      log << log_line(entry);
      device_log << log_line(entry);
      if (i % 200 == 199) {  // now and then a grade undone at once, as a learner presses u
        LogEntry undo = entry;
        undo.kind = LogEntry::Kind::undo;
        log << log_line(undo);
        device_log << log_line(undo);
      }
    }
    made_directory = path;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(made_directory, ignored);
    });
    return path;
  }();
  return directory;
}

std::size_t heap_in_use() {
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

void BM_StartUpToTheFirstCard(benchmark::State& state) {
  study_data_set();
  StudyCalendar calendar;
  Scheduler scheduler(FsrsParameters{}, SchedulerSettings{}, calendar);
  Milliseconds now = kStart + kReviews * 20000;
  long today = calendar.day_of(now);
  double bytes_a_card = 0;
  for (auto _ : state) {
    std::size_t before = heap_in_use();
    Collection collection = read_collection({});
    CardIndex index(collection.cards);
    History history = read_history(collection, index, scheduler, kLogFileName, today);
    // The session's lock, and the look that tells it the log needs no second reading.
    std::vector<std::string> warnings;
    LogWriter log(kLogFileName, warnings);
    if (!log.holds_only(history.log_extent)) state.SkipWithError("the log was read again");
    StudyQueue queue(history.states, scheduler.fsrs(), today, 20);
    std::size_t held = heap_in_use() - before;
    std::uint32_t first = queue.next(history.states, now)->card;
    std::optional<CardText> text =
        read_card_text(collection.decks[collection.cards[first].deck], collection.cards[first]);
    benchmark::DoNotOptimize(text);
    bytes_a_card = double(held) / double(collection.cards.size());
  }
  state.counters["bytes_a_card"] = bytes_a_card;
}
BENCHMARK(BM_StartUpToTheFirstCard)->Unit(benchmark::kMillisecond)->Iterations(3);

// The parts of start-up, to tell where its time goes: the DATA files read as cards, and the
// log read and applied to them.
void BM_ReadTheCollection(benchmark::State& state) {
  study_data_set();
  for (auto _ : state) benchmark::DoNotOptimize(read_collection({}));
}
BENCHMARK(BM_ReadTheCollection)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReadTheHistory(benchmark::State& state) {
  study_data_set();
  Scheduler scheduler(FsrsParameters{}, SchedulerSettings{}, StudyCalendar{});
  Collection collection = read_collection({});
  CardIndex index(collection.cards);
  long today = scheduler.calendar().day_of(kStart + kReviews * 20000);
  for (auto _ : state) {
    benchmark::DoNotOptimize(read_history(collection, index, scheduler, kLogFileName, today));
  }
}
BENCHMARK(BM_ReadTheHistory)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same reviews in the logs of four devices, which take turns every 50 reviews, merged by
// time. Goal: at most 1.2 times the reading of the one log (BM_ReadTheHistory).
void BM_ReadTheHistoryOfFourDevices(benchmark::State& state) {
  study_data_set();
  Scheduler scheduler(FsrsParameters{}, SchedulerSettings{}, StudyCalendar{});
  Collection collection = read_collection({});
  CardIndex index(collection.cards);
  long today = scheduler.calendar().day_of(kStart + kReviews * 20000);
  std::vector<std::string> paths;
  for (int d = 0; d < kDevices; ++d) paths.push_back(device_log_path(d));
  for (auto _ : state) {
    History history = read_history(collection, index, scheduler, paths, 0, today);
    if (!history.merged) state.SkipWithError("the logs were not merged");
    benchmark::DoNotOptimize(history);
  }
}
BENCHMARK(BM_ReadTheHistoryOfFourDevices)->Unit(benchmark::kMillisecond)->Iterations(5);

// A grade saved (one write and fdatasync) and the next card's text read.
void BM_GradeToTheNextCard(benchmark::State& state) {
  study_data_set();
  Scheduler scheduler(FsrsParameters{}, SchedulerSettings{}, StudyCalendar{});
  Collection collection = read_collection({});
  std::vector<std::string> warnings;
  std::filesystem::remove("bench-grades.log");
  LogWriter log("bench-grades.log", warnings);
  std::vector<CardState> states(collection.cards.size());
  SessionRules rules;
  rules.new_card_limit = 1000000;
  StudySession session(collection, states, scheduler, log, kStart, rules);
  for (auto _ : state) {
    session.grade(Grade::good, 1000);
    const Card& card = collection.cards[session.current()->card];
    benchmark::DoNotOptimize(read_card_text(collection.decks[card.deck], card));
    benchmark::DoNotOptimize(session.intervals());
  }
}
BENCHMARK(BM_GradeToTheNextCard)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

}  // namespace memora::study
