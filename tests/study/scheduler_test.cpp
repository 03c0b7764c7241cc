#include "review/scheduler.hpp"

#include <gtest/gtest.h>

#include <set>

namespace memora::study {
namespace {

constexpr Milliseconds kTime = 1767225600000;  // 2026-01-01T00:00Z
constexpr long kDay = 1440;                    // minutes
constexpr Milliseconds kMinute = 60000;

Scheduler scheduler_with(Steps learning, Steps relearning, int maximum_interval = 36500,
                         bool fuzz = false) {
  FsrsParameters parameters;
  parameters.maximum_interval = maximum_interval;
  SchedulerSettings settings;
  settings.learning_steps = std::move(learning);
  settings.relearning_steps = std::move(relearning);
  settings.fuzz = fuzz;
  return Scheduler(parameters, settings, StudyCalendar(0));
}

std::array<Scheduled, 4> outcomes_on(const Scheduler& scheduler, const CardState& state, long day,
                                     CardId card = 1, const DueLoad* load = nullptr) {
  return scheduler.outcomes(state, card, kTime + day * kDay * kMinute, day, load);
}

std::array<long, 4> minutes_of(const std::array<Scheduled, 4>& outcomes) {
  return {outcomes[0].minutes, outcomes[1].minutes, outcomes[2].minutes, outcomes[3].minutes};
}

// A card taken through grades on day 0.
CardState graded(const Scheduler& scheduler, std::initializer_list<int> grades) {
  CardState state;
  for (int grade : grades) {
    state = outcomes_on(scheduler, state, 0)[static_cast<std::size_t>(grade - 1)].state;
  }
  return state;
}

CardState in_review(double difficulty, double stability) {
  CardState state;
  state.difficulty = difficulty;
  state.stability = stability;
  state.reviews = 3;
  state.phase = Phase::review;
  return state;
}

// Again goes back to the first step, Hard repeats the step lengthened (the mean of the first
// two, or 1.5 times the one), Good goes to the next step or leaves the steps, Easy leaves at once;
// a step of a day or more is a review's interval.
TEST(Scheduler, LearningSteps) {
  struct Case {
    const char* what;
    Steps steps;
    std::initializer_list<int> before;
    std::array<long, 4> minutes;
    Phase after_good;
  };
  const Case cases[] = {
      {"a new card", {1, 10}, {}, {1, 6, 10, 8 * kDay}, Phase::learning},
      {"at the last step", {1, 10}, {3}, {1, 6, 2 * kDay, 4 * kDay}, Phase::review},
      {"back at the first step", {1, 10}, {3, 1}, {1, 6, 10, kDay}, Phase::learning},
      {"one step", {10}, {}, {10, 15, 2 * kDay, 8 * kDay}, Phase::review},
      {"no steps", {}, {}, {kDay, kDay, 2 * kDay, 8 * kDay}, Phase::review},
      {"a step of a day", {kDay}, {}, {kDay, 2160, 2 * kDay, 8 * kDay}, Phase::review},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scheduler scheduler = scheduler_with(c.steps, {10});
    CardState before = graded(scheduler, c.before);
    std::array<Scheduled, 4> outcomes = outcomes_on(scheduler, before, 0);
    EXPECT_EQ(minutes_of(outcomes), c.minutes);
    EXPECT_EQ(outcomes[2].state.phase, c.after_good);
    for (const Scheduled& outcome : outcomes) {
      // Each grade is a same-day review of the model; its due time is the key's minutes on.
      EXPECT_EQ(outcome.state.reviews, before.reviews + 1);
      EXPECT_EQ(outcome.due_time, kTime + outcome.minutes * kMinute);
      EXPECT_EQ(outcome.state.due,
                outcome.state.in_steps() ? outcome.due_time : long(outcome.minutes / kDay));
    }
  }
}

// A lapse counts once, on the card in review; the card relearns through its steps, or without
// them gets days at once.
TEST(Scheduler, LapsesAndRelearning) {
  Scheduler with_steps = scheduler_with({1, 10}, {10});
  CardState lapsed = outcomes_on(with_steps, in_review(5, 10), 10)[0].state;
  EXPECT_EQ(lapsed.phase, Phase::relearning);
  EXPECT_EQ(lapsed.lapses, 1);
  std::array<Scheduled, 4> relearning = outcomes_on(with_steps, lapsed, 10);
  EXPECT_EQ(relearning[0].minutes, 10);
  EXPECT_EQ(relearning[0].state.lapses, 1);  // Again in relearning is no second lapse
  EXPECT_EQ(relearning[1].minutes, 15);
  EXPECT_EQ(relearning[2].state.phase, Phase::review);

  Scheduler without = scheduler_with({}, {});
  Scheduled again = outcomes_on(without, in_review(5, 10), 10)[0];
  EXPECT_EQ(again.state.phase, Phase::review);
  EXPECT_EQ(again.state.lapses, 1);
  EXPECT_GE(again.minutes, kDay);
}

// In review and in relearning the keys keep Hard <= Good < Easy among the grades that give days,
// where the model alone would give some of them the same day; in learning they are the model's.
TEST(Scheduler, HardGoodEasyInOrder) {
  Fsrs fsrs;
  bool model_collides = false;
  for (Steps relearning : {Steps{}, Steps{10}}) {
    Scheduler scheduler = scheduler_with({1, 10}, relearning);
    for (double stability : {0.01, 0.1, 0.3, 0.5, 1.0, 2.0, 5.0, 30.0}) {
      for (double difficulty : {1.0, 5.0, 9.5}) {
        for (long elapsed : {0L, 1L, 3L, 40L}) {
          CardState review = in_review(difficulty, stability);
          for (const CardState& before :
               {review, outcomes_on(scheduler, review, elapsed)[0].state}) {
            long day = elapsed;  // the relearning card lapsed that day: a same-day review
            std::array<Scheduled, 4> outcomes = outcomes_on(scheduler, before, day);
            long hard = outcomes[1].minutes, good = outcomes[2].minutes, easy = outcomes[3].minutes;
            if (hard >= kDay) {
              EXPECT_LT(hard, good) << stability << " " << difficulty << " " << elapsed;
            }
            if (good >= kDay) {
              EXPECT_LT(good, easy) << stability << " " << difficulty << " " << elapsed;
            }
            std::optional<Memory> memory = Memory{before.difficulty, before.stability};
            long t = day - before.last_day;
            model_collides =
                model_collides || fsrs.interval(fsrs.review(memory, Grade::good, t).stability) ==
                                      fsrs.interval(fsrs.review(memory, Grade::easy, t).stability);
          }
        }
      }
    }
  }
  EXPECT_TRUE(model_collides);  // the rule mattered somewhere
  // Capped at the maximum interval, the three may meet there.
  std::array<Scheduled, 4> capped = outcomes_on(scheduler_with({}, {}, 5), in_review(5, 30), 30);
  EXPECT_EQ(capped[1].minutes, 5 * kDay);
  EXPECT_EQ(capped[2].minutes, 5 * kDay);
  EXPECT_EQ(capped[3].minutes, 5 * kDay);
}

TEST(Scheduler, FuzzRange) {
  struct Case {
    int interval;
    long elapsed;
    int maximum;
    int low, high;
  };
  for (const Case& c : std::vector<Case>{{3, 0, 36500, 2, 4},
                                         {10, 10, 36500, 8, 12},
                                         {10, 3, 36500, 8, 12},
                                         {10, 9, 36500, 10, 12},
                                         {100, 50, 36500, 93, 107},
                                         {36500, 36500, 36500, 34673, 36500},
                                         {30, 0, 20, 17, 20}}) {
    FuzzRange range = fuzz_range(c.interval, c.elapsed, c.maximum);
    EXPECT_EQ(range.low, c.low) << c.interval << " " << c.elapsed;
    EXPECT_EQ(range.high, c.high) << c.interval << " " << c.elapsed;
  }
}

// The fuzz spreads cards learned together, draws the same day for the same card and review, and
// within its range prefers the days with fewer cards due.
TEST(Scheduler, FuzzIsSeededByTheCardAndItsReview) {
  Scheduler fuzzed = scheduler_with({}, {}, 36500, true);
  std::set<long> days;
  for (CardId card = 1; card <= 20; ++card) {
    long easy = outcomes_on(fuzzed, CardState{}, 0, card)[3].due_day;  // 8 days unfuzzed
    EXPECT_EQ(easy, outcomes_on(fuzzed, CardState{}, 0, card)[3].due_day);
    FuzzRange range = fuzz_range(8, 0, 36500);
    EXPECT_GE(easy, range.low);
    EXPECT_LE(easy, range.high);
    days.insert(easy);
  }
  EXPECT_GE(days.size(), 3u);
  // Short intervals are left as they are.
  EXPECT_EQ(outcomes_on(fuzzed, CardState{}, 0, 5)[2].minutes, 2 * kDay);
  // With the other cards' due days, the least loaded day of the range.
  DueLoad load;
  for (long day = 6; day <= 10; ++day) load.add(day, day == 9 ? 1 : 5);
  for (CardId card = 1; card <= 5; ++card) {
    EXPECT_EQ(outcomes_on(fuzzed, CardState{}, 0, card, &load)[3].due_day, 9);
  }
}

// A replay takes the phase and the due time from the line, whatever steps this run has.
TEST(Scheduler, AReplayGivesBackTheLinesSchedule) {
  Scheduler made = scheduler_with({1, 10}, {10}, 36500, true);
  Scheduler other = scheduler_with({}, {});
  CardState written, replayed;
  int grades[] = {3, 1, 3, 3, 4};
  for (std::size_t i = 0; i < std::size(grades); ++i) {
    long day = i < 3 ? 0 : long(i) * 5;
    Milliseconds time = kTime + day * kDay * kMinute + Milliseconds(i) * kMinute;
    Scheduled outcome =
        made.outcomes(written, 9, time, day, nullptr)[static_cast<std::size_t>(grades[i] - 1)];
    written = outcome.state;
    other.replay(replayed, static_cast<Grade>(grades[i]), time, day, true, outcome.due_day,
                 outcome.due_time);
    EXPECT_EQ(replayed.phase, written.phase) << i;
    EXPECT_EQ(replayed.due, written.due) << i;
    EXPECT_EQ(replayed.stability, written.stability) << i;
  }
}

}  // namespace
}  // namespace memora::study
