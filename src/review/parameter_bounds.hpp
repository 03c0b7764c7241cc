#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "review/fsrs_model.hpp"

namespace memora::study {

// FSRS-6's parameters, w0 to w20, as the fit and a parameter file give them.
using ParameterList = std::array<double, kParameterCount>;

// The range each FSRS-6 parameter is kept in, by the fit and by a parameter file: first
// stabilities 0.001 to 100 days, the rest where the formulas stay sensible (a positive decay, a
// Hard penalty at most 1, an Easy bonus at least 1, ...). w17 and w18's ceiling of 2 is the one
// for at most one relearning step (a fit with more lowers it: same_day_ceiling); w19's floor of
// 0.01 keeps same-day reviews of long-lasting cards from raising their stability without end.
struct ParameterBound {
  double low;
  double high;
};

inline constexpr std::array<ParameterBound, kParameterCount> kParameterBounds = {{
    {0.001, 100}, {0.001, 100},  {0.001, 100},  {0.001, 100},  // w0..w3: S0 of each grade
    {1, 10},                                                   // w4: D0 of Again
    {0.001, 4},   {0.001, 4},    {0.001, 0.75},                // w5..w7
    {0, 4.5},     {0, 0.8},      {0.001, 3.5},                 // w8..w10: recall
    {0.001, 5},   {0.001, 0.25}, {0.001, 0.9},  {0, 4},        // w11..w14: lapse
    {0, 1},       {1, 6},                                      // w15, w16: Hard penalty, Easy bonus
    {0, 2},       {0, 2},        {0.01, 0.8},                  // w17..w19: same day
    {0.1, 0.8},                                                // w20: decay
}};

// The ceiling of w17 and w18 when a lapse is followed by `relearning_steps` reviews on the same
// day. Each of them, graded Good, multiplies S by up to e^(w17 * w18); the lapse formula's own
// ceiling, S / e^(w17 * w18), takes one of them back, so one step or none keeps the ceiling of 2.
// With n steps, a card of D = 1 and S = 1 forgotten at R = 0.7 (about the most the lapse leaves
// it: w11 (2^w13 - 1) e^(0.3 w14)) must not end its steps above the S it had: w17 * w18 at most
// -(ln w11 + ln(2^w13 - 1) + 0.3 w14) / n, and each of the two at most that product's square
// root, kept within 0.01 and 2 (0.01 where the lapse alone already leaves more than S).
inline double same_day_ceiling(const std::array<double, kParameterCount>& w,
                               std::size_t relearning_steps) {
  constexpr double kLowest = 0.01, kHighest = 2;
  if (relearning_steps <= 1) return kHighest;
  double product = -(std::log(w[11]) + std::log(std::pow(2.0, w[13]) - 1.0) + 0.3 * w[14]) /
                   double(relearning_steps);
  if (!(product > 0)) return kLowest;
  return std::clamp(std::sqrt(product), kLowest, kHighest);
}

}  // namespace memora::study
