#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "review/fsrs_model.hpp"

namespace memora::study {

// The FSRS-6 scheduler: a card's difficulty and stability after each grade, its recall
// probability after some days, and the interval that keeps that probability at the desired
// retention. Days are whole study days (study_day.hpp). The formulas are fsrs_model.hpp's.
struct FsrsParameters {
  std::array<double, kParameterCount> w = {0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194,
                                           0.001,  1.8722, 0.1666, 0.796,  1.4835, 0.0614, 0.2629,
                                           1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};
  double desired_retention = 0.9;
  int maximum_interval = 36500;
};

// A short digest of the weights, which alone decide difficulty and stability: the review log
// records it beside each state, so that a state computed with other weights is told apart.
std::uint32_t parameters_digest(const FsrsParameters& parameters);

enum class Grade { again = 1, hard = 2, good = 3, easy = 4 };

// What the model knows of a reviewed card: difficulty 1..10, stability in days 0.001..36500.
struct Memory {
  double difficulty = 0;
  double stability = 0;
};

class Fsrs {
 public:
  explicit Fsrs(const FsrsParameters& parameters = {});

  // The memory after a review graded `grade`, `elapsed_days` study days after the one before;
  // nothing before means a new card, whose elapsed days do not count. A negative elapsed time
  // counts as 0.
  Memory review(const std::optional<Memory>& before, Grade grade, long elapsed_days) const;
  // The probability of recall `elapsed_days` after a review that left `stability`.
  double retrievability(double elapsed_days, double stability) const;
  // The whole days to the next review: the time at which recall falls to the desired retention,
  // rounded half up, at least 1 and at most the maximum interval.
  int interval(double stability) const;
  const FsrsParameters& parameters() const { return parameters_; }

 private:
  FsrsParameters parameters_;
  ModelTerms<double> terms_;
  double interval_factor_;  // r^(-1/decay) - 1 for the desired retention r, worked out once
};

}  // namespace memora::study
