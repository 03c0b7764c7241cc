// Fuzzes the reading of a whole review log into card states: reviews, undo lines, lines of cards
// not in the collection, malformed lines and comments, in any order of time, read by
// read_history's pipelined pass with its ring of recent reviews and, for an undo that reaches
// further back, its second pass; the states and the undone lines must be what the plain reading
// gives (each card's reviews in a list, an undo taking the list's last one off, the state computed
// from the list).
//
// Input: one byte of settings, then two bytes an operation. Settings: the cards (1 to 16, bits
// 0-3), ids whose low bits all agree so that the id table probes (0x10), and, at the middle of
// the operations, a run of reviews of one more card long enough to push every earlier review out
// of the ring (0x20).

#include <unistd.h>

#include <cstdint>
#include <map>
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
};

struct Input {
  std::string log;
  std::map<std::size_t, std::vector<Kept>> kept;  // by card, in the collection only
  std::vector<long> cancelled;
};

class LogMaker {
 public:
  LogMaker(const Collection& collection, Input& input) : collection_(collection), input_(input) {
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
    if (card < collection_.cards.size()) input_.kept[card].push_back({line_, grade, time_});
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
  Milliseconds time_ = kStart;
};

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

  Input input;
  LogMaker log(collection, input);
  std::size_t operations = (size - 1) / 2;
  for (std::size_t i = 0; i < operations; ++i) {
    if (push_out && i == operations / 2) {
      for (std::size_t n = 0; n < kRingPush; ++n)
        log.review(card_count, id_of(pusher), Grade::good);
    }
    std::uint8_t which = data[1 + 2 * i], what = data[2 + 2 * i];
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
      default:
        log.review(index, id, static_cast<Grade>(1 + (what >> 3) % 4));
        break;
    }
    log.pass(static_cast<int>(what >> 5) * 7);
  }

  static const std::string path = "/tmp/memora-fuzz-history-" + std::to_string(getpid()) + ".log";
  {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    require(file != nullptr, "cannot write the log");
    std::fwrite(input.log.data(), 1, input.log.size(), file);
    std::fclose(file);
  }
  Fsrs fsrs{FsrsParameters{}};
  StudyCalendar calendar(4);
  CardIndex index(collection.cards);
  History history = read_history(collection, index, fsrs, calendar, path);
  std::remove(path.c_str());

  StudyCalendar plain_calendar(4);
  for (std::size_t card = 0; card < collection.cards.size(); ++card) {
    CardState expected;
    for (const Kept& review : input.kept[card]) {
      apply_review(expected, fsrs, review.grade, review.time, plain_calendar.day_of(review.time));
    }
    const CardState& state = history.states[card];
    require(state.reviews == expected.reviews && state.difficulty == expected.difficulty &&
                state.stability == expected.stability &&
                state.last_review == expected.last_review && state.last_day == expected.last_day &&
                state.first_day == expected.first_day && state.phase == expected.phase,
            "card " + std::to_string(card) + ": the state read differs from the plain reading's");
  }
  std::sort(input.cancelled.begin(), input.cancelled.end());
  require(history.cancelled_lines == input.cancelled, "the undone lines differ");
}

}  // namespace
}  // namespace memora::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  memora::fuzzing::check(data, size);
  return 0;
}
