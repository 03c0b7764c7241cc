#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "review/card_id.hpp"
#include "review/fsrs.hpp"
#include "review/study_day.hpp"

namespace memora::study {

enum class Phase : std::uint8_t { fresh, learning, review, relearning };

// "new", "learning", "review", "relearning".
const char* phase_name(Phase phase);

// What the log says of one card. 48 bytes: a collection of 100,000 cards keeps one each.
struct CardState {
  static constexpr std::uint8_t kSuspended = 1;
  static constexpr std::uint8_t kBuried = 2;  // set aside until the next study day

  double difficulty = 0;
  double stability = 0;
  Milliseconds last_review = 0;
  // In review: the study day it falls due. In learning or relearning: the time its step ends.
  std::int64_t due = 0;
  std::int32_t last_day = 0;   // study day of the last review
  std::int32_t first_day = 0;  // study day of the first review
  std::uint16_t reviews = 0;   // stops at its largest value
  std::uint16_t lapses = 0;    // Again on a card in review
  std::uint8_t step = 0;       // the learning or relearning step it is in
  Phase phase = Phase::fresh;
  std::uint8_t flags = 0;

  bool is_new() const { return reviews == 0; }
  bool in_steps() const { return phase == Phase::learning || phase == Phase::relearning; }
  bool suspended() const { return (flags & kSuspended) != 0; }
  bool buried() const { return (flags & kBuried) != 0; }
};

// Steps in minutes; none means the card goes to the model's interval at once.
using Steps = std::vector<int>;

// How many of the steps a card goes through on the day it enters them: those before the first
// step of a day or more, which makes the card a card in review.
std::size_t same_day_steps(const Steps& steps);

struct SchedulerSettings {
  Steps learning_steps{1, 10};
  Steps relearning_steps{10};
  bool fuzz = true;  // spread intervals of 3 days and more, and balance the load
};

// The cards in review due on each study day, for the load balancing of the fuzz.
class DueLoad {
 public:
  void add(long day, long count) {
    long& cards = by_day_[day];
    cards += count;
    if (cards == 0) by_day_.erase(day);
  }
  long on(long day) const {
    auto found = by_day_.find(day);
    return found == by_day_.end() ? 0 : found->second;
  }

 private:
  std::map<long, long> by_day_;
};

// What one grade gives a card: its state, and when it falls due.
struct Scheduled {
  CardState state;
  Milliseconds due_time = 0;  // the step's end, or the review time plus the interval in days
  long due_day = 0;           // the study day of the due time, or of the interval in review
  long minutes = 0;           // to the due time: what the grade's key shows
};

// FSRS-6 with the policies around it: learning and relearning steps on the same day, the
// intervals of a card in review or relearning kept in the order Hard <= Good < Easy, the fuzz
// seeded by the card and its review, and the load balancing within the fuzz's range.
class Scheduler {
 public:
  Scheduler(const FsrsParameters& parameters, const SchedulerSettings& settings,
            const StudyCalendar& calendar);

  const Fsrs& fsrs() const { return fsrs_; }
  const StudyCalendar& calendar() const { return calendar_; }
  const SchedulerSettings& settings() const { return settings_; }
  std::uint32_t digest() const { return digest_; }

  // The four grades' outcomes for a card reviewed at `time` on study day `day`, the shown
  // interval of each key being the one its grade gives. `load` (may be null) is the other
  // cards' due days, for the load balancing.
  std::array<Scheduled, 4> outcomes(const CardState& before, CardId card, Milliseconds time,
                                    long day, const DueLoad* load) const;

  // A logged review applied to the state: difficulty, stability and step by the grade; whether
  // the card is in a step, and its due day or time, from the line (format 2), so that a replay
  // gives them back whatever the settings; or as format 1 scheduled them (no steps, the model's
  // interval) when the line has no due time.
  void replay(CardState& state, Grade grade, Milliseconds time, long day, bool has_due_time,
              long due_day, Milliseconds due_time) const;

  // The study day a card falls due (today's for a card in its steps whose time has come).
  long due_day_of(const CardState& state) const;

 private:
  // Difficulty, stability, phase, step, lapses and counts after the grade, and the step's
  // minutes (0 when the card leaves its steps for the model's interval).
  long advance(CardState& state, Grade grade, Milliseconds time, long day) const;
  int fuzzed(int interval, long elapsed_days, std::uint64_t seed, long day,
             const DueLoad* load) const;

  Fsrs fsrs_;
  SchedulerSettings settings_;
  StudyCalendar calendar_;
  std::uint32_t digest_;
};

// The fuzz's range for an interval (days), as the public schedulers draw it: delta = 1 plus 15 %
// of the part between 2.5 and 7 days, 10 % between 7 and 20 and 5 % above; from round(I - delta)
// to round(I + delta), at least 2 and more than the elapsed days, at most the maximum interval.
struct FuzzRange {
  int low;
  int high;
};
FuzzRange fuzz_range(int interval, long elapsed_days, int maximum_interval);

}  // namespace memora::study
