// Fuzzes the reading of a whole review log into card states: reviews, suspensions, burials and
// unsuspensions, undo lines, lines of cards not in the collection, malformed lines and comments, in
// any order of time, read by
// read_history's pipelined pass with its ring of recent reviews and, for an undo that reaches
// further back, its second pass; the states and the undone lines must be what the plain reading
// gives (each card's reviews in a list, an undo taking the list's last one off, the state computed
// from the list).
//
// With two devices, each operation goes to the log of one of them, and a sync tool's copy of the
// first one's log may lie beside them: the merged reading must give what the plain merge gives
// (each log's undo lines cancelling its own reviews, the reviews that stay in the order of their
// times, then of their logs and lines, a review that two logs hold alike counting once).
//
// Then the logs are cut, each at a point of its bytes the input chooses: the reading of the first
// parts (on that day or the one before), continued with the rest (continue_history), must give
// what the reading of the whole logs gives, or say that it cannot.
//
// Input: one byte of settings, then two bytes an operation. Settings: the cards (1 to 16, bits
// 0-3), ids whose low bits all agree so that the id table probes (0x10), at the middle of the
// operations a run of reviews of one more card long enough to push every earlier review out of
// the ring (0x20), two devices (0x40) and a copy of the first one's log (0x80, with 0x40).

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "review/review_log.hpp"
#include "study/card_states.hpp"

namespace memora::fuzzing {
namespace {

using namespace memora::study;

constexpr Milliseconds kStart = 1767225600000;  // 2026-01-01
constexpr std::size_t kRingPush = 1100;         // more reviews than the ring keeps

struct Kept {
  long line;
  Grade grade;
  Milliseconds time;
  std::size_t card;
  LogEntry::Kind kind = LogEntry::Kind::review;
};

struct Input {
  std::string log;
  std::map<std::size_t, std::vector<Kept>> kept;  // by card, in the collection only
  std::vector<long> cancelled;
};

class LogMaker {
 public:
  LogMaker(const Collection& collection, Input& input, Milliseconds& clock)
      : collection_(collection), input_(input), time_(clock) {
    input_.log = log_header();
    line_ = 3;
  }

  void review(std::size_t card, CardId id, Grade grade) {
    LogEntry entry;
    entry.time = time_;
    entry.card = id;
    entry.data_file_name = "deck.dat";
    entry.grade = static_cast<int>(grade);
    entry.answer_time = 1000;
    entry.difficulty = 5;
    entry.stability = 1;
    entry.due_day = 20500;
    add(entry);
    if (card < collection_.cards.size()) input_.kept[card].push_back({line_, grade, time_, card});
  }

  void act(std::size_t card, CardId id, LogEntry::Kind kind) {
    LogEntry entry;
    entry.kind = kind;
    entry.time = time_;
    entry.card = id;
    entry.data_file_name = "deck.dat";
    add(entry);
    if (card < collection_.cards.size()) {
      input_.kept[card].push_back({line_, Grade::again, time_, card, kind});
    }
  }

  void undo(std::size_t card, CardId id) {
    LogEntry entry;
    entry.kind = LogEntry::Kind::undo;
    entry.time = time_;
    entry.card = id;
    entry.data_file_name = "deck.dat";
    add(entry);
    if (card >= collection_.cards.size()) return;
    std::vector<Kept>& reviews = input_.kept[card];
    if (reviews.empty()) return;
    input_.cancelled.push_back(reviews.back().line);
    reviews.pop_back();
  }

  void other_line(const std::string& text) {
    input_.log += text + "\n";
    ++line_;
  }

  // Hours forward or back: the log's times need not be in order.
  void pass(int hours) { time_ += Milliseconds{hours} * 3600000; }

 private:
  void add(const LogEntry& entry) {
    input_.log += log_line(entry);
    ++line_;
  }

  const Collection& collection_;
  Input& input_;
  long line_;
  Milliseconds& time_;
};

std::string written_log(const std::string& name, const std::string& log) {
  static const std::string directory = "/tmp/memora-fuzz-history-" + std::to_string(getpid());
  ::mkdir(directory.c_str(), 0700);
  std::string path = directory + "/" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  require(file != nullptr, "cannot write the log");
  std::fwrite(log.data(), 1, log.size(), file);
  std::fclose(file);
  return path;
}

// The reviews that count of the devices' logs, merged the plain way: all of them sorted by time,
// log and line; one that is like an earlier one of its time from another log, which no review of
// its own log has stood for yet, is that one again.
std::vector<Kept> plain_merge(const std::vector<Input>& logs) {
  struct Review {
    Kept kept;
    std::size_t log;
    std::vector<std::size_t> stands_for;
  };
  std::vector<Review> all;
  for (std::size_t log = 0; log < logs.size(); ++log) {
    for (const auto& [card, reviews] : logs[log].kept) {
      for (const Kept& review : reviews) all.push_back({review, log, {}});
    }
  }
  std::sort(all.begin(), all.end(), [](const Review& a, const Review& b) {
    if (a.kept.time != b.kept.time) return a.kept.time < b.kept.time;
    if (a.log != b.log) return a.log < b.log;
    return a.kept.line < b.kept.line;
  });
  std::vector<Review> counted;
  for (Review& review : all) {
    bool copy = false;
    for (Review& earlier : counted) {
      if (earlier.kept.time != review.kept.time || earlier.kept.card != review.kept.card ||
          earlier.kept.grade != review.kept.grade || earlier.kept.kind != review.kept.kind ||
          earlier.log == review.log ||
          std::count(earlier.stands_for.begin(), earlier.stands_for.end(), review.log) > 0) {
        continue;
      }
      earlier.stands_for.push_back(review.log);
      copy = true;
      break;
    }
    if (!copy) counted.push_back(review);
  }
  std::vector<Kept> merged;
  for (const Review& review : counted) merged.push_back(review.kept);
  return merged;
}

// A snapshot of bytes held whole, beginning at `start` of the log, after `start_line` lines.
LogSnapshot snapshot_of(const std::string& name, std::string_view bytes, std::uint64_t start,
                        long start_line) {
  LogSnapshot log;
  log.path = name;
  log.exists = true;
  log.size_hint = start + bytes.size();
  log.start = start;
  log.start_line = start_line;
  log.arrived = [bytes](std::size_t) { return bytes; };
  return log;
}

bool same_states(const CardState& a, const CardState& b) {
  return a.reviews == b.reviews && a.difficulty == b.difficulty && a.stability == b.stability &&
         a.last_review == b.last_review && a.due == b.due && a.last_day == b.last_day &&
         a.first_day == b.first_day && a.lapses == b.lapses && a.step == b.step &&
         a.phase == b.phase && a.flags == b.flags;
}

// Each log cut at a point the input's bytes choose: the first parts read (on the day, or the day
// before), then the rest continued, against the whole logs read on the day.
void check_split(const Collection& collection, const CardIndex& index, const Scheduler& scheduler,
                 const std::vector<Input>& inputs, const std::uint8_t* data, std::size_t size,
                 long today) {
  std::vector<LogSnapshot> whole, first, rest;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < inputs.size(); ++i) names.push_back("d" + std::to_string(i) + ".log");
  std::uint8_t chooser = data[size - 1];
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const std::string& log = inputs[i].log;
    std::size_t cut = log.size() * ((chooser + 97 * i) % 256) / 255;
    whole.push_back(snapshot_of(names[i], log, 0, 0));
    first.push_back(snapshot_of(names[i], std::string_view(log).substr(0, cut), 0, 0));
  }
  History expected = read_history(collection, index, scheduler, whole, 0, today);
  Reading reading;
  History before =
      read_history(collection, index, scheduler, first, 0, today - (chooser & 1), &reading);
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const Reading::Log& read = reading.logs[i];
    rest.push_back(snapshot_of(names[i], std::string_view(inputs[i].log).substr(read.covered),
                               read.covered, read.lines));
  }
  std::optional<History> continued = continue_history(collection, index, scheduler, rest, 0, today,
                                                      std::move(before.states), reading);
  if (!continued) return;  // read whole instead
  for (std::size_t card = 0; card < collection.cards.size(); ++card) {
    require(same_states(continued->states[card], expected.states[card]),
            "card " + std::to_string(card) + ": the continued reading's state differs");
  }
  require(continued->cancelled_lines == expected.cancelled_lines,
          "the continued reading's undone lines differ");
  require(continued->warnings == expected.warnings, "the continued reading's warnings differ");
  require(continued->other_cards_introduced_today == expected.other_cards_introduced_today,
          "the continued reading's count of other cards differs");
  require(continued->merged == expected.merged && continued->single_log == expected.single_log,
          "the continued reading read other logs");
  require(continued->log_extent.whole_lines_size == expected.log_extent.whole_lines_size,
          "the continued reading's extent differs");
}

void check(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  std::size_t card_count = (data[0] & 0x0F) + 1u;
  bool probing = data[0] & 0x10;
  bool push_out = data[0] & 0x20;

  Collection collection;
  collection.decks.push_back({"deck.dat", "", ""});
  auto id_of = [&](std::size_t card) -> CardId {
    return probing ? (CardId(card + 1) << 32) | 7 : (CardId(card + 1) * 0x9E3779B97F4A7C15ull);
  };
  for (std::size_t i = 0; i < card_count; ++i) {
    collection.cards.push_back({id_of(i), 0, std::uint32_t(i + 1), 0});
  }
  // Two more ids: one card not in the collection, and the card that pushes the ring.
  std::size_t stranger = card_count, pusher = card_count + 1;
  collection.cards.push_back({id_of(pusher), 0, std::uint32_t(pusher + 1), 0});

  bool devices = data[0] & 0x40;
  bool copied = devices && (data[0] & 0x80);
  std::vector<Input> inputs(devices ? 2 : 1);
  Milliseconds clock = kStart;
  std::vector<LogMaker> logs;
  for (Input& input : inputs) logs.emplace_back(collection, input, clock);
  std::size_t operations = (size - 1) / 2;
  for (std::size_t i = 0; i < operations; ++i) {
    std::uint8_t which = data[1 + 2 * i], what = data[2 + 2 * i];
    LogMaker& log = logs[devices ? (which >> 3) & 1 : 0];
    if (push_out && i == operations / 2) {
      for (std::size_t n = 0; n < kRingPush; ++n) {
        log.review(card_count, id_of(pusher), Grade::good);
      }
    }
    std::size_t card = which % (card_count + 1);  // card_count: the stranger
    CardId id = card == stranger ? id_of(pusher + 1) : id_of(card);
    std::size_t index = card == stranger ? collection.cards.size() : card;
    log.pass(static_cast<int>(which >> 4) - 4);
    switch (what & 7) {
      case 0:
        log.undo(index, id);
        break;
      case 1:
        log.other_line((what & 8) ? "# a comment" : "not a review line");
        break;
      case 2: {
        const LogEntry::Kind kinds[] = {LogEntry::Kind::suspend, LogEntry::Kind::bury,
                                        LogEntry::Kind::unsuspend};
        log.act(index, id, kinds[(what >> 3) % 3]);
        break;
      }
      default:
        log.review(index, id, static_cast<Grade>(1 + (what >> 3) % 4));
        break;
    }
    log.pass(static_cast<int>(what >> 5) * 7);
  }
  if (copied) inputs.push_back(inputs[0]);

  std::vector<std::string> paths;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    paths.push_back(written_log("memora-study.d" + std::to_string(i) + ".log", inputs[i].log));
  }
  Scheduler scheduler(FsrsParameters{}, SchedulerSettings{}, StudyCalendar(4));
  CardIndex index(collection.cards);
  long today = scheduler.calendar().day_of(kStart);
  History history = devices ? read_history(collection, index, scheduler, paths, 0, today)
                            : read_history(collection, index, scheduler, paths[0], today);
  for (const std::string& path : paths) std::remove(path.c_str());
  check_split(collection, index, scheduler, inputs, data, size, today);

  std::vector<std::vector<Kept>> expected_reviews(collection.cards.size());
  if (devices) {
    for (const Kept& review : plain_merge(inputs)) expected_reviews[review.card].push_back(review);
  } else {
    for (auto& [card, reviews] : inputs[0].kept) expected_reviews[card] = reviews;
  }
  // Each card's reviews replayed one after the other, as a log of them alone would be.
  LogEntry replayed;
  for (std::size_t card = 0; card < collection.cards.size(); ++card) {
    CardState expected;
    for (const Kept& review : expected_reviews[card]) {
      replayed.kind = review.kind;
      replayed.time = review.time;
      replayed.grade = static_cast<int>(review.grade);
      apply_logged(expected, scheduler, replayed, today);
    }
    const CardState& state = history.states[card];
    require(state.reviews == expected.reviews && state.difficulty == expected.difficulty &&
                state.stability == expected.stability &&
                state.last_review == expected.last_review && state.due == expected.due &&
                state.last_day == expected.last_day && state.first_day == expected.first_day &&
                state.lapses == expected.lapses && state.step == expected.step &&
                state.phase == expected.phase && state.flags == expected.flags,
            "card " + std::to_string(card) + ": the state read differs from the plain reading's");
  }
  if (devices) {
    require(history.merged, "the devices' logs were not merged");
    return;
  }
  std::sort(inputs[0].cancelled.begin(), inputs[0].cancelled.end());
  require(history.cancelled_lines == inputs[0].cancelled, "the undone lines differ");
}

}  // namespace
}  // namespace memora::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  memora::fuzzing::check(data, size);
  return 0;
}
