/*
 * Checks the review scheduler against fixed figures and against a second copy of its formulas. A
 * history written as text is parsed into grades and days and replayed review by review, each
 * memory feeding the next, and the resulting difficulty, stability and interval are compared with
 * tables to four decimals. Further tests cover the interval cap, the limits of the state and
 * reviews on the same day. The last test runs both implementations on random parameters and states
 * and demands exactly equal results.
 */
#include "review/fsrs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace memora::study {
namespace {

// The day counts from the start of the history; it is not the gap since the previous review.
struct Step {
  int grade;
  long day;
};

// "3@0 3@2 ..." as grades and study days.
std::vector<Step> history(const std::string& text) {
  std::vector<Step> steps;
  std::istringstream in(text);
  std::string item;
  while (in >> item) {
    // The part before the @ is the grade and the rest the day, so 2@13 becomes grade 2 on day 13.
    std::size_t at = item.find('@');
    steps.push_back({std::stoi(item.substr(0, at)), std::stol(item.substr(at + 1))});
  }
  return steps;
}

struct Outcome {
  std::vector<Memory> memories;  // after each review
};

// Feeds each memory into the next review, starting with none, and turns days into gaps: 3@0 3@2
// 3@13 gives gaps of 0, 2 and 11 days. An empty text gives no memories, so callers that take the
// last one need at least one step.
Outcome replay(const Fsrs& fsrs, const std::string& text) {
  Outcome outcome;
  std::optional<Memory> memory;
  long last_day = 0;
  for (const Step& step : history(text)) {
    memory = fsrs.review(memory, static_cast<Grade>(step.grade), step.day - last_day);
    last_day = step.day;
    outcome.memories.push_back(*memory);
  }
  return outcome;
}

// The state expected after the last review of a history, rounded to four decimals, and the
// interval in days that follows from it.
struct Vector {
  const char* history;
  double difficulty;
  double stability;
  int interval;
};

// Only good grades at growing gaps, enough to drive the stability to its upper bound of 36500.
const char* const kEighteen = "3@0 3@2 3@13 3@59 3@222 3@719 3@2065 3@5357 3@12755 3@28221 3@58615";
// Twenty reviews that mix all four grades, with several on the same day at days 0, 404 and 1328.
const char* const kNineteen =
    "3@0 3@0 3@2 2@13 3@50 3@149 1@404 3@404 3@409 3@419 4@440 3@497 2@617 3@786 1@1328 1@1328 "
    "3@1328 3@1330 3@1333 4@1338";

TEST(Fsrs, ReproducesTheTableOfTestVectors) {
  const Vector vectors[] = {
      {"1@0", 6.4133, 0.2120, 1},
      {"2@0", 5.1122, 1.2931, 1},
      {"3@0", 2.1181, 2.3065, 2},
      {"4@0", 1.0000, 8.2956, 8},
      {"3@0 3@2", 2.1112, 10.9643, 11},
      {"1@0 1@0 3@0 3@0 3@1", 8.7656, 0.7790, 1},
      {"3@0 2@0", 4.7529, 2.3065, 2},
      {"3@0 4@0", 1.0000, 3.9461, 4},
      {"2@0 2@1 2@4 2@11 2@23", 9.0153, 18.2363, 18},
      {"4@0 4@8 4@74 4@471 4@2346", 1.0000, 7265.4329, 7265},
      {"3@0 3@2 3@13 3@59 1@222", 7.3877, 4.7160, 5},
      {"3@0 3@2 3@13 3@59 1@222 3@222", 7.3756, 4.7160, 5},
      {"4@0 4@8 1@400", 7.0270, 4.5671, 5},
      {"3@0 3@2 3@113", 2.1043, 129.2735, 129},
      {"3@0 3@2 2@113", 4.7483, 82.1155, 82},
      {"3@0 3@2 3@5", 2.1043, 23.3194, 23},
      {"1@0 1@0 1@365", 9.5929, 0.0793, 1},
      {kEighteen, 2.0495, 36500.0000, 36500},
      {kNineteen, 9.6659, 9.3349, 9},
  };
  Fsrs fsrs;
  for (const Vector& vector : vectors) {
    SCOPED_TRACE(vector.history);
    Memory last = replay(fsrs, vector.history).memories.back();
    // The table has four decimals, so half a unit of the last one is the tolerance.
    EXPECT_NEAR(last.difficulty, vector.difficulty, 5e-5);
    EXPECT_NEAR(last.stability, vector.stability, 5e-5);
    // With default parameters the interval is the stability rounded to whole days, but at least 1:
    // 2.3065 gives 2 and 0.2120 gives 1.
    EXPECT_EQ(fsrs.interval(last.stability), vector.interval);
  }
}

TEST(Fsrs, EveryStateOfTheLongHistory) {
  // Entry i is the state after review i + 1 of the one history, so the history field is left
  // empty. The second review is on the same day and graded good, which leaves the stability at
  // 2.3065.
  const Vector states[] = {
      {"", 2.1181, 2.3065, 2},     {"", 2.1112, 2.3065, 2},     {"", 2.1043, 10.9710, 11},
      {"", 4.7437, 32.2280, 32},   {"", 4.7342, 99.3472, 99},   {"", 4.7247, 254.8427, 255},
      {"", 8.2513, 5.2417, 5},     {"", 8.2382, 5.2417, 5},     {"", 8.2252, 10.9625, 11},
      {"", 8.2122, 21.2536, 21},   {"", 7.6001, 56.8757, 57},   {"", 7.5877, 110.0988, 110},
      {"", 8.3838, 169.2129, 169}, {"", 8.3707, 270.5687, 271}, {"", 9.4497, 5.6479, 6},
      {"", 9.8043, 1.7893, 2},     {"", 9.7898, 1.8095, 2},     {"", 9.7752, 2.9566, 3},
      {"", 9.7607, 4.6023, 5},     {"", 9.6659, 9.3349, 9},
  };
  Fsrs fsrs;
  Outcome outcome = replay(fsrs, kNineteen);
  // Stops here on a different count, since the loop indexes both lists.
  ASSERT_EQ(outcome.memories.size(), std::size(states));
  for (std::size_t i = 0; i < outcome.memories.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_NEAR(outcome.memories[i].difficulty, states[i].difficulty, 5e-5);
    EXPECT_NEAR(outcome.memories[i].stability, states[i].stability, 5e-5);
    EXPECT_EQ(fsrs.interval(outcome.memories[i].stability), states[i].interval);
  }
}

TEST(Fsrs, MaximumIntervalCapsTheIntervalButNotTheStability) {
  FsrsParameters parameters;
  parameters.maximum_interval = 365;
  Fsrs fsrs(parameters);
  Memory last = replay(fsrs, "4@0 4@8 4@74 4@471 4@2346").memories.back();
  EXPECT_NEAR(last.stability, 7265.4329, 5e-5);
  EXPECT_EQ(fsrs.interval(last.stability), 365);
}

TEST(Fsrs, PublishedFigures) {
  Fsrs fsrs;
  Memory six = replay(fsrs, "1@0 3@0 3@1 3@4 3@12 3@33").memories.back();
  EXPECT_NEAR(six.stability, 53.6269, 5e-5);
  EXPECT_NEAR(six.difficulty, 6.3575, 5e-5);

  FsrsParameters no_same_day;
  // With these three weights at 0 the same-day factor is exp(0) times s to the power 0, which is
  // 1, so a same-day review no longer changes the stability.
  no_same_day.w[17] = no_same_day.w[18] = no_same_day.w[19] = 0;
  EXPECT_NEAR(replay(Fsrs(no_same_day), "1@0 3@0 3@1 3@4 3@12 3@33").memories.back().stability,
              53.3351, 5e-5);
  Memory hard = replay(fsrs, "1@0 2@0 3@1 4@4 3@12 3@33").memories.back();
  EXPECT_NEAR(hard.stability, 51.0810, 5e-5);
  EXPECT_NEAR(hard.difficulty, 6.7493, 5e-5);

  const int intervals[] = {34793, 2508, 387, 90, 27, 9, 3, 1, 1};
  for (int i = 0; i < 9; ++i) {
    FsrsParameters parameters;
    // Runs from 0.2 to 1.0. A higher wanted retention means a shorter interval; at 1.0 the formula
    // gives 0 days, which is raised to 1.
    parameters.desired_retention = 0.2 + 0.1 * i;
    EXPECT_EQ(Fsrs(parameters).interval(1.0), intervals[i]) << parameters.desired_retention;
  }

  // From a stability of 5, hard and good leave it alone because their factor is held at 1 or more;
  // only again may lower it.
  const double same_day[] = {1.5968, 5, 5, 8.1296};
  // The change is linear in the grade, so neighbouring grades lie about 1.6758 apart.
  const double next_difficulty[] = {8.3418, 6.6660, 4.9902, 3.3145};
  for (int grade = 1; grade <= 4; ++grade) {
    Memory after = fsrs.review(Memory{5, 5}, static_cast<Grade>(grade), 0);
    EXPECT_NEAR(after.stability, same_day[grade - 1], 5e-5) << grade;
    EXPECT_NEAR(after.difficulty, next_difficulty[grade - 1], 5e-5) << grade;
  }
}

TEST(Fsrs, RetrievabilityAndBounds) {
  Fsrs fsrs;
  EXPECT_DOUBLE_EQ(fsrs.retrievability(0, 7), 1.0);
  // Stability is the gap in days after which retrievability has fallen to 0.9, so equal arguments
  // give 0.9 whatever their size.
  EXPECT_NEAR(fsrs.retrievability(7, 7), 0.9, 1e-12);
  EXPECT_NEAR(fsrs.retrievability(2, 2.3065), 0.9095, 5e-5);
  // A stored state outside the bounds is clamped before use, and a negative gap is a same day.
  Memory wild = fsrs.review(Memory{42, -3}, Grade::good, -5);
  EXPECT_GE(wild.stability, 0.001);
  EXPECT_LE(wild.difficulty, 10);
  // The state already lies on the lowest stability, and another failure must not take it below.
  Memory floor = fsrs.review(Memory{10, 0.001}, Grade::again, 0);
  EXPECT_DOUBLE_EQ(floor.stability, 0.001);
}

// The scheduler's formulas as fsrs.cpp wrote them before they moved into fsrs_model.hpp's
// template, operation for operation: the log's states were computed with these.
class FormerFsrs {
 public:
  explicit FormerFsrs(const FsrsParameters& p) : p_(p) {
    const auto& w = p_.w;
    // Chosen so that retrievability is 0.9 when t equals s: (1 + factor_) to the power -w[20] is
    // 0.9.
    factor_ = std::pow(0.9, -1.0 / w[20]) - 1.0;
    // The same expression for the wanted retention. At 0.9 it equals factor_, the two cancel in
    // interval, and the interval is the rounded stability.
    interval_factor_ = std::pow(p_.desired_retention, -1.0 / w[20]) - 1.0;
    for (int g = 1; g <= 4; ++g) {
      auto at = static_cast<std::size_t>(g - 1);
      // Kept unclamped, because review pulls difficulty towards the raw value for grade 4; the
      // clamp comes only where a first review returns it. For grade 1 the exponential is 1, which
      // leaves w[4].
      initial_difficulty_[at] = w[4] - std::exp(w[5] * (g - 1)) + 1.0;
      same_day_scale_[at] = std::exp(w[17] * (g - 3 + w[18]));
    }
    recall_scale_ = std::exp(w[8]);
    lapse_divisor_ = std::exp(w[17] * w[18]);
  }

  double retrievability(double t, double s) const {
    return std::pow(1.0 + factor_ * std::max(t, 0.0) / s, -p_.w[20]);
  }

  int interval(double s) const {
    // Rounds halves up. The clamp works on the double before the cast, so a huge value cannot
    // overflow the int; it needs a maximum_interval of at least 1.
    double rounded = std::floor(s / factor_ * interval_factor_ + 0.5);
    return static_cast<int>(std::clamp(rounded, 1.0, double(p_.maximum_interval)));
  }

  // A first review takes its state from the grade alone. Later ones compute the new stability from
  // the old state, by the same-day, lapse or recall formula, and then the new difficulty, which
  // does not depend on the gap.
  Memory review(const std::optional<Memory>& before, int g, long elapsed) const {
    const auto& w = p_.w;
    auto at = static_cast<std::size_t>(g - 1);
    if (!before) {
      return {std::clamp(initial_difficulty_[at], 1.0, 10.0), std::clamp(w[at], 0.001, 36500.0)};
    }
    double d = std::clamp(before->difficulty, 1.0, 10.0);
    double s = std::clamp(before->stability, 0.001, 36500.0);
    double next;
    if (elapsed <= 0) {
      double increase = same_day_scale_[at] * std::pow(s, -w[19]);
      // Any grade but again can only keep or raise the stability on the same day.
      if (g != 1) increase = std::max(increase, 1.0);
      next = s * increase;
    } else {
      double r = retrievability(double(elapsed), s);
      if (g == 1) {
        double lapse = w[11] * std::pow(d, -w[12]) * (std::pow(s + 1.0, w[13]) - 1.0) *
                       std::exp(w[14] * (1.0 - r));
        // The cap keeps a lapse from leaving more stability than s divided by lapse_divisor_.
        next = std::min(lapse, s / lapse_divisor_);
      } else {
        double hard_penalty = g == 2 ? w[15] : 1.0;
        double easy_bonus = g == 4 ? w[16] : 1.0;
        // Growth shrinks as difficulty nears 11 and vanishes when r is 1, so a review made just
        // before forgetting gains the most.
        next = s * (1.0 + recall_scale_ * (11.0 - d) * std::pow(s, -w[9]) *
                              (std::exp(w[10] * (1.0 - r)) - 1.0) * hard_penalty * easy_bonus);
      }
    }
    // Good gives a delta of 0, again and hard raise the difficulty, and easy lowers it, given a
    // positive w[6].
    double delta = -w[6] * (g - 3);
    // The step fades as difficulty nears its limit: it is whole at 1 and nothing at 10.
    double damped = d + delta * (10.0 - d) / 9.0;
    // A share w[7] of the value for a first easy review is mixed in, so even a good grade moves
    // the difficulty a little.
    double reverted = w[7] * initial_difficulty_[3] + (1.0 - w[7]) * damped;
    return {std::clamp(reverted, 1.0, 10.0), std::clamp(next, 0.001, 36500.0)};
  }

 private:
  FsrsParameters p_;
  double factor_, interval_factor_, recall_scale_, lapse_divisor_;
  // Both arrays are indexed by grade - 1.
  std::array<double, 4> initial_difficulty_, same_day_scale_;
};

// Bit for bit the former results, over random weights, retentions and states (stored states
// outside the bounds among them), every grade, same-day and later reviews.
TEST(Fsrs, GivesTheFormerResultsBitForBit) {
  // The fixed seed repeats the same draws, so the set, state and grade printed on failure lead
  // back to the case.
  std::mt19937_64 random(20270103);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // Spreads values evenly over orders of magnitude, so small ones are drawn as often as large
  // ones; low must be above 0.
  auto log_uniform = [&](double low, double high) {
    return std::exp(std::log(low) + unit(random) * (std::log(high) - std::log(low)));
  };
  long compared = 0;
  for (int set = 0; set < 200; ++set) {
    FsrsParameters parameters;
    // Set 0 keeps the default parameters; the others scale each weight by 0.3 to 1.7.
    if (set > 0) {
      for (double& weight : parameters.w) weight *= 0.3 + 1.4 * unit(random);
      // Keeps the hard factor at most 1 and the easy factor at least 1, as a penalty and a bonus.
      parameters.w[15] = std::min(parameters.w[15], 1.0);
      parameters.w[16] = std::max(parameters.w[16], 1.0);
      parameters.desired_retention = 0.7 + 0.29 * unit(random);
    }
    Fsrs fsrs(parameters);
    FormerFsrs former(parameters);
    for (int state = 0; state < 500; ++state) {
      std::optional<Memory> before;
      // Every fiftieth state is a first review without memory. The others draw difficulties from
      // 0.5 to 10.5 and stabilities from 0.0001 to 100000, past the bounds on both sides.
      if (state % 50 != 0) before = Memory{0.5 + 10 * unit(random), log_uniform(1e-4, 1e5)};
      // A third of the states get a gap of -2 to 0 days, which takes the same-day path; the rest
      // get at least a day or so, up to 40000.
      long elapsed = state % 3 == 0 ? long(random() % 3) - 2 : long(log_uniform(1, 40000));
      for (int grade = 1; grade <= 4; ++grade) {
        Memory now = fsrs.review(before, static_cast<Grade>(grade), elapsed);
        Memory then = former.review(before, grade, elapsed);
        // Compares without tolerance, so even a reordered sum or product that rounds differently
        // fails; a NaN fails too, as it equals nothing.
        ASSERT_EQ(now.difficulty, then.difficulty) << set << " " << state << " " << grade;
        ASSERT_EQ(now.stability, then.stability) << set << " " << state << " " << grade;
        ASSERT_EQ(fsrs.interval(now.stability), former.interval(then.stability));
        ++compared;
      }
      if (before) {
        double t = double(elapsed);
        // The stored stability goes in unclamped here, unlike in review.
        ASSERT_EQ(fsrs.retrievability(t, before->stability),
                  former.retrievability(t, before->stability));
      }
    }
  }
  // Shows that no combination was skipped: 200 sets of 500 states with 4 grades make 400000.
  EXPECT_EQ(compared, 200 * 500 * 4);
}

}  // namespace
}  // namespace memora::study
