/*
 * Works out what each of the four grades would do to a card, and rebuilds a card's state from its
 * logged reviews. Both paths go through apply_memory, which takes difficulty and stability from
 * Fsrs and updates counts and days; advance adds the learning and relearning steps. outcomes tries
 * the grades on copies of the state, whereas replay changes the state it is given, so a card's
 * reviews must be replayed in the order they happened. CardState::due changes its unit with the
 * phase: milliseconds while the card is in a step, a study day number once it is in review.
 */
#include "review/scheduler.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace memora::study {

namespace {

constexpr long kMinutesADay = 1440;
constexpr Milliseconds kMinute = 60000;

long round_half_up(double value) {
  return static_cast<long>(std::floor(value + 0.5));
}

// The finishing mix of the SplitMix64 generator: seeds that differ in one bit give unrelated
// results. The arithmetic is unsigned, so its overflow wraps and is well defined.
std::uint64_t splitmix64(std::uint64_t value) {
  value += 0x9e3779b97f4a7c15ull;
  value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ull;
  value = (value ^ (value >> 27)) * 0x94d049bb133111ebull;
  return value ^ (value >> 31);
}

// A number in [0, 1) from the seed.
double uniform(std::uint64_t seed) {
  // Keeps the top 53 bits, as many as a double holds exactly; the largest result is 1 - 2^-53, so
  // a draw times a count, cut to an integer, is a valid index.
  return double(seed >> 11) * 0x1.0p-53;
}

// The memory after the grade, and the counts and times of a review.
void apply_memory(CardState& state, const Fsrs& fsrs, Grade grade, Milliseconds time, long day) {
  std::optional<Memory> before;
  if (!state.is_new()) before = Memory{state.difficulty, state.stability};
  Memory after = fsrs.review(before, grade, day - state.last_day);
  state.difficulty = after.difficulty;
  state.stability = after.stability;
  // Must come before the count goes up, since is_new() tests reviews == 0.
  if (state.is_new()) state.first_day = static_cast<std::int32_t>(day);
  state.last_review = time;
  state.last_day = static_cast<std::int32_t>(day);
  // Stops at the top: wrapping to 0 would make an old card new again.
  if (state.reviews < UINT16_MAX) ++state.reviews;
  // The phase is still the one before this review, as the callers change it only afterwards. Again
  // during learning or relearning is therefore no lapse.
  if (grade == Grade::again && state.phase == Phase::review && state.lapses < UINT16_MAX) {
    ++state.lapses;
  }
  state.flags &= static_cast<std::uint8_t>(~CardState::kBuried);  // studied after all
}

}  // namespace

const char* phase_name(Phase phase) {
  switch (phase) {
    case Phase::fresh:
      return "new";
    case Phase::learning:
      return "learning";
    case Phase::review:
      return "review";
    case Phase::relearning:
      return "relearning";
  }
  return "new";
}

// Steps {1, 10, 1440, 5} give 2: counting ends at the first day-long step, and the 5 behind it is
// not reached.
std::size_t same_day_steps(const Steps& steps) {
  std::size_t count = 0;
  while (count < steps.size() && steps[count] > 0 && steps[count] < kMinutesADay) ++count;
  return count;
}

// For interval 10, delta is 1 + 0.15 * 4.5 + 0.10 * 3 = 1.975, so the range is 8 to 12; with 9
// days elapsed the low end rises to 10.
FuzzRange fuzz_range(int interval, long elapsed_days, int maximum_interval) {
  struct Band {
    double start, end, factor;
  };
  static constexpr Band kBands[] = {{2.5, 7, 0.15}, {7, 20, 0.10}, {20, 1e18, 0.05}};
  double delta = 1;
  for (const Band& band : kBands) {
    delta += band.factor * std::max(std::min(double(interval), band.end) - band.start, 0.0);
  }
  double days = std::min(interval, maximum_interval);
  long low = std::max(2L, round_half_up(days - delta));
  long high = std::min(round_half_up(days + delta), long{maximum_interval});
  if (days > double(elapsed_days)) low = std::max(low, elapsed_days + 1);
  // Keeps the range from being empty, which fuzzed relies on: a maximum interval of 1 would
  // otherwise give low 2 and high 1.
  low = std::min(low, high);
  return {static_cast<int>(low), static_cast<int>(high)};
}

Scheduler::Scheduler(const FsrsParameters& parameters, const SchedulerSettings& settings,
                     const StudyCalendar& calendar)
    : fsrs_(parameters),
      settings_(settings),
      calendar_(calendar),
      digest_(parameters_digest(parameters)) {}

// Returns 0 for the model's interval, under 1440 for a step on the clock, and 1440 or more for a
// day-long step, which already counts as review. Callers set state.due, which this leaves alone.
long Scheduler::advance(CardState& state, Grade grade, Milliseconds time, long day) const {
  Phase was = state.phase;
  std::size_t step = state.step;
  apply_memory(state, fsrs_, grade, time, day);
  long minutes = 0;  // 0: the card leaves its steps for the model's interval
  std::size_t next_step = 0;
  if (was == Phase::review) {
    if (grade == Grade::again && !settings_.relearning_steps.empty()) {
      minutes = settings_.relearning_steps.front();
    }
  } else {
    const Steps& steps =
        was == Phase::relearning ? settings_.relearning_steps : settings_.learning_steps;
    // Also covers an empty list, and a step number past the end of a list that is now shorter:
    // minutes stays 0 and the card leaves its steps whatever the grade.
    if (step < steps.size()) {
      switch (grade) {
        case Grade::again:
          minutes = steps[0];
          break;
        case Grade::hard:
          // The step again, lengthened: the mean of the first two steps, or 1.5 times the one.
          minutes = steps.size() == 1 ? round_half_up(steps[0] * 1.5)
                                      : round_half_up((steps[0] + steps[1]) / 2.0);
          // With steps {1, 10}, Hard gives 5.5 rounded up to 6 minutes, at the second step as at
          // the first.
          next_step = step;
          break;
        case Grade::good:
          if (step + 1 < steps.size()) {
            minutes = steps[step + 1];
            next_step = step + 1;
          }
          break;
        case Grade::easy:
          break;
      }
    }
  }
  if (minutes > 0 && minutes < kMinutesADay) {
    state.phase =
        was == Phase::review || was == Phase::relearning ? Phase::relearning : Phase::learning;
    state.step = static_cast<std::uint8_t>(next_step);
  } else {
    state.phase = Phase::review;  // a step of a day or more is a review's interval
    state.step = 0;
  }
  return minutes;
}

int Scheduler::fuzzed(int interval, long elapsed_days, std::uint64_t seed, long day,
                      const DueLoad* load) const {
  if (!settings_.fuzz || interval < 3) return interval;
  FuzzRange range = fuzz_range(interval, elapsed_days, fsrs_.parameters().maximum_interval);
  double draw = uniform(seed);
  // Range 8 to 12 and draw 0.5 give 8 + int(2.5) = 10.
  if (!load) return range.low + static_cast<int>(draw * (range.high - range.low + 1));
  // The days with the fewest cards due, one of them drawn.
  std::vector<int> fewest;
  long least = LONG_MAX;
  for (int days = range.low; days <= range.high; ++days) {
    long due = load->on(day + days);
    if (due < least) {
      least = due;
      fewest.clear();
    }
    if (due == least) fewest.push_back(days);
  }
  // If days 8 to 12 have 4, 2, 5, 2 and 3 cards due, fewest is {9, 11}, and draw 0.7 picks index
  // int(1.4) = 1, day 11.
  return fewest[static_cast<std::size_t>(draw * double(fewest.size()))];
}

std::array<Scheduled, 4> Scheduler::outcomes(const CardState& before, CardId card,
                                             Milliseconds time, long day,
                                             const DueLoad* load) const {
  std::array<Scheduled, 4> out;
  std::array<bool, 4> graduates{};
  std::array<int, 4> days{};
  long elapsed = before.is_new() ? 0 : std::max(day - before.last_day, 0L);
  // All four grades share the seed, and it stays the same until the card is reviewed again, so
  // asking twice shows the same intervals. The inner mix matters: with a plain XOR, card 5 after 1
  // review and card 4 after 0 would collide.
  std::uint64_t seed = splitmix64(card ^ splitmix64(before.reviews));
  for (std::size_t g = 0; g < 4; ++g) {
    Scheduled& outcome = out[g];
    outcome.state = before;
    long minutes = advance(outcome.state, static_cast<Grade>(g + 1), time, day);
    outcome.minutes = minutes;
    outcome.due_time = time + minutes * kMinute;
    if (minutes > 0 && minutes < kMinutesADay) {
      outcome.state.due = outcome.due_time;
      outcome.due_day = calendar_.day_of(outcome.due_time);
    } else if (minutes > 0) {
      // A 2880-minute step falls due on day + 2, with neither fuzz nor the ordering below.
      outcome.due_day = day + minutes / kMinutesADay;
      outcome.state.due = outcome.due_day;
    } else {
      graduates[g] = true;
      days[g] = fuzzed(fsrs_.interval(outcome.state.stability), elapsed, seed, day, load);
    }
  }
  // A card in review or relearning: Hard <= Good < Easy among the grades that give days.
  if (before.phase == Phase::review || before.phase == Phase::relearning) {
    int most = fsrs_.parameters().maximum_interval;
    // Hard is lowered to Good first, then Good and Easy are pushed up: 12, 10, 10 becomes 10, 11,
    // 12. At the maximum interval they may end up equal.
    if (graduates[1] && graduates[2]) {
      days[1] = std::min(days[1], days[2]);
      days[2] = std::min(std::max(days[2], days[1] + 1), most);
    }
    if (graduates[2] && graduates[3]) days[3] = std::min(std::max(days[3], days[2] + 1), most);
  }
  for (std::size_t g = 0; g < 4; ++g) {
    if (!graduates[g]) continue;
    Scheduled& outcome = out[g];
    outcome.due_day = day + days[g];
    outcome.state.due = outcome.due_day;
    outcome.minutes = days[g] * kMinutesADay;
    // Counts whole 24-hour days from the review, so an interval of a day or more passes replay's
    // test as days, not as a step.
    outcome.due_time = time + outcome.minutes * kMinute;
  }
  return out;
}

void Scheduler::replay(CardState& state, Grade grade, Milliseconds time, long day,
                       bool has_due_time, long due_day, Milliseconds due_time) const {
  if (has_due_time) {
    // The line says whether the card went into a step (due within a day) or got days; the phase
    // follows it, whatever steps this run has.
    Phase was = state.phase;
    advance(state, grade, time, day);
    bool in_step = due_time - time < kMinutesADay * kMinute;
    // advance followed this run's steps. If the line says due in 10 minutes but there are no
    // learning steps now, a new card comes out in review and is put back to learning, at step 0.
    if (in_step != state.in_steps()) {
      state.phase = !in_step                                           ? Phase::review
                    : was == Phase::review || was == Phase::relearning ? Phase::relearning
                                                                       : Phase::learning;
      state.step = 0;
    }
    state.due = in_step ? due_time : due_day;
    return;
  }
  // Format 1 had no steps: Again put a card in (re)learning, shown again at once; any other
  // grade gave it the model's interval.
  Phase was = state.phase;
  // Bypasses advance so that the configured steps have no effect.
  apply_memory(state, fsrs_, grade, time, day);
  state.step = 0;
  if (grade != Grade::again) {
    state.phase = Phase::review;
  } else {
    state.phase =
        was == Phase::review || was == Phase::relearning ? Phase::relearning : Phase::learning;
  }
  state.due = state.in_steps() ? time : state.last_day + fsrs_.interval(state.stability);
}

// Needed wherever a day is wanted, because due holds milliseconds for a card in its steps.
long Scheduler::due_day_of(const CardState& state) const {
  return state.in_steps() ? calendar_.day_of(state.due) : state.due;
}

}  // namespace memora::study
