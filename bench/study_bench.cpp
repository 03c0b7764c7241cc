// memora-study's start-up to the first card on 100,000 cards with a log of 1,000,000 reviews,
// and a grade to the next card. Goals: start-up at most 300 ms and at most 100 bytes a card
// beyond the card's text; a grade at most 2 ms plus the fdatasync; the same reviews in the logs
// of four devices read in at most 1.2 times the time of one log.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "review/log_location.hpp"
#include "review/review_log.hpp"
#include "study/card_states.hpp"
#include "study/collection.hpp"
#include "study/study_queue.hpp"
#include "study/study_session.hpp"
#include "study_data_set.hpp"

namespace memora::study {

namespace {

constexpr long kReviews = bench::kStudyReviews;
constexpr Milliseconds kStart = bench::kStudyStart;

constexpr int kDevices = 4;

std::string device_log_path(int device) {
  return "devices/memora-study.device" + std::to_string(device) + ".log";
}

// Where the data set was made, for the exit handler that removes it: that handler is registered
// while the data set's own static is being made, so it runs after that static is destroyed.
std::filesystem::path made_directory;

// The collection and its log of 1,000,000 reviews (bench/study_data_set.hpp), and the same
// reviews in four devices' logs, made once in a directory of its own, which becomes the current
// directory.
const std::filesystem::path& study_data_set() {
  static const std::filesystem::path directory = [] {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("memora-study-bench-" + std::to_string(getpid()));
    bench::write_study_collection(path);
    std::filesystem::current_path(path);
    std::filesystem::create_directories("devices");
    std::vector<std::string> devices;
    for (int d = 0; d < kDevices; ++d) devices.push_back(device_log_path(d));
    bench::write_study_logs(path, kLogFileName, devices);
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
