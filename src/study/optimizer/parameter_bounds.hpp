#pragma once

#include <array>

#include "study/optimizer/dual.hpp"

namespace memora::study {

// The range each FSRS-6 parameter is kept in, by the fit and by a parameter file: first
// stabilities 0.001 to 100 days, the rest where the formulas stay sensible (a positive decay, a
// Hard penalty at most 1, an Easy bonus at least 1, ...). w17 and w18's ceiling of 2 is the one
// for at most one relearning step; w19's floor of 0.01 keeps same-day reviews of long-lasting
// cards from raising their stability without end.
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

}  // namespace memora::study
